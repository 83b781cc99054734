/*
 * Tests the loginuser history table that UserInformation logins keep against a reference service,
 * on one database file opened for the whole test case. Before each test, init points the service
 * client back at the reference service, drops the refuse trigger, empties the table, clears the
 * token and releases the current user, so every test starts from an empty history. insertRow seeds
 * rows and rows() reads the table back as tuples ordered by user number. The tests cover repeated
 * logins, moving the default user, auto-login with stored passwords, failures that keep or clear
 * the default, rollback, the dialog list and removal, and a closed database.
 */
#include "core/data/currentuser.h"
#include "core/data/loginhistory.h"
#include "core/data/storedpassword.h"
#include "core/data/userinformation.h"
#include "core/db/dbcontrol.h"
#include "core/service/passwordhash.h"
#include "core/service/servicetoken.h"
#include "support/fakehttpserver.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// One history row as the tests compare it: user, password, default, save, auto.
using Row = std::tuple<int, QString, int, int, int>;

// Gives the HashPassword form of a password, which a remembered login keeps in the history row.
QString hashed(const QString& password)
{
    QString hash;
    HashPassword(password, hash);
    return hash;
}

// SELECT * is used, but only the first five columns are taken, so the time column is left out of
// comparisons; ordering by i_userid makes them independent of insertion order.
QList<Row> rows()
{
    QList<Row> result;
    DbQuery query = DbControl::connection().execQuery(QStringLiteral("SELECT * FROM loginuser ORDER BY i_userid"));
    for (; !query.eof(); query.nextRow()) {
        result.append({query.getIntField(0), query.getStringField(1), query.getIntField(2), query.getIntField(3),
                       query.getIntField(4)});
    }
    return result;
}

// The six placeholders are user, password, default, save, auto and time; the default time is
// fixed, and dialogListAndRemove passes its own times to control the order in which entries are
// listed.
void insertRow(const Row& row, const QString& time = QStringLiteral("2014-05-06 13:07:00"))
{
    DbStatement insert =
        DbControl::connection().compileStatement(QStringLiteral("INSERT INTO loginuser VALUES(?, ?, ?, ?, ?, ?)"));
    // Parameter indexes start at 1 and follow the placeholders in order.
    insert.bind(1, std::get<0>(row));
    insert.bind(2, std::get<1>(row));
    insert.bind(3, std::get<2>(row));
    insert.bind(4, std::get<3>(row));
    insert.bind(5, std::get<4>(row));
    insert.bind(6, time);
    insert.execDML();
}

} // namespace

// The login history kept by logging in against the reference service, on a fresh database.
class TestLoginHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void loginTwiceKeepsOneRow_data();
    void loginTwiceKeepsOneRow();
    void autoLoginChoiceMovesDefault_data();
    void autoLoginChoiceMovesDefault();
    void autoLogin_data();
    void autoLogin();
    void autoLoginKeepsDefaultUnlessRefused_data();
    void autoLoginKeepsDefaultUnlessRefused();
    void failingStatementRollsBack();
    void dialogListAndRemove();
    void closedDatabaseFailsQuietly();

private:
    // The service gives the user number as a string, while the rows hold it as an integer.
    int demoUser() const { return m_service.demoUser().toInt(); }
    QString demoHash() const { return hashed(m_service.demoPassword()); }

    ReferenceService m_service;
    // Holds movira.db for the whole test case; closedDatabaseFailsQuietly reopens the same file
    // after closing it.
    QTemporaryDir m_dir;
};

void TestLoginHistory::initTestCase()
{
    REQUIRE_REFERENCE_SERVICE(m_service, true);
    pointServiceClientAt(m_service.httpPort());
    // The database stays open across tests; only closedDatabaseFailsQuietly closes it, and it
    // reopens it before its checks.
    DbControl::DBInit(m_dir.filePath(QStringLiteral("movira.db")));
    QVERIFY(DbControl::connection().isOpen());
}

void TestLoginHistory::init()
{
    // This has to be redone for every test, because autoLoginKeepsDefaultUnlessRefused points the
    // client at a scripted server or at a port with no listener.
    pointServiceClientAt(m_service.httpPort());
    // The trigger is dropped here as well, in case failingStatementRollsBack stopped before its
    // own DROP left the table refusing inserts.
    DbControl::connection().execDML(QStringLiteral("DROP TRIGGER IF EXISTS refuse; DELETE FROM loginuser;"));
    ServiceToken::instance().clear();
    // A current user left over from an earlier test would spoil the CurrentUser::get() checks in
    // autoLogin.
    CurrentUser::release();
}

void TestLoginHistory::cleanupTestCase()
{
    DbControl::DBDeInit();
}

void TestLoginHistory::loginTwiceKeepsOneRow_data()
{
    QTest::addColumn<int>("firstAuto");
    QTest::addColumn<int>("firstSave");
    QTest::addColumn<int>("secondAuto");
    QTest::addColumn<int>("secondSave");
    // The columns are first auto, first save, second auto and second save.
    QTest::newRow("plain, then remembered with auto-login") << 0 << 0 << 1 << 1;
    QTest::newRow("auto-login, then plain") << 1 << 1 << 0 << 0;
    QTest::newRow("remembered, then remembered") << 0 << 1 << 0 << 1;
}

void TestLoginHistory::loginTwiceKeepsOneRow()
{
    QFETCH(int, firstAuto);
    QFETCH(int, firstSave);
    QFETCH(int, secondAuto);
    QFETCH(int, secondSave);
    QString message;
    QCOMPARE(UserInformation::create()->userLogin(m_service.demoUser(), demoHash(), firstAuto, firstSave, message), 1);
    // The default column and the auto column both take the auto-login choice; for example, plain
    // and then remembered with auto-login gives {user, hash, 0, 0, 0} and then {user, hash, 1, 1,
    // 1}.
    QCOMPARE(rows(), (QList<Row>{{demoUser(), demoHash(), firstAuto, firstSave, firstAuto}}));
    // An old time shows that the second login writes it again.
    DbControl::connection().execDML(QStringLiteral("UPDATE loginuser SET t_lastlogintime='2014-05-06 13:07:00'"));
    QCOMPARE(UserInformation::create()->userLogin(m_service.demoUser(), demoHash(), secondAuto, secondSave, message),
             1);
    QCOMPARE(rows(), (QList<Row>{{demoUser(), demoHash(), secondAuto, secondSave, secondAuto}}));
    // Only a time written within the last minute counts, so 1 shows that the second login rewrote
    // the time of the same row instead of adding a row.
    const int recent = DbControl::connection().execScalar(QStringLiteral(
        "SELECT count(*) FROM loginuser WHERE t_lastlogintime >= datetime('now','localtime','-1 minute')"));
    QCOMPARE(recent, 1);
}

void TestLoginHistory::autoLoginChoiceMovesDefault_data()
{
    QTest::addColumn<int>("autoLogin");
    QTest::addColumn<QList<Row>>("expected");
    // Users 7 and 9 stand for earlier logins; 7 is the default user.
    QTest::newRow("auto-login takes the default")
        << 1 << QList<Row>{{7, QStringLiteral("a"), 0, 1, 0}, {9, QStringLiteral("b"), 0, 1, 0}};
    QTest::newRow("without auto-login the default stays")
        << 0 << QList<Row>{{7, QStringLiteral("a"), 1, 1, 1}, {9, QStringLiteral("b"), 0, 1, 0}};
}

void TestLoginHistory::autoLoginChoiceMovesDefault()
{
    QFETCH(int, autoLogin);
    QFETCH(QList<Row>, expected);
    insertRow({7, QStringLiteral("a"), 1, 1, 1});
    insertRow({9, QStringLiteral("b"), 0, 1, 0});
    QString message;
    QCOMPARE(UserInformation::create()->userLogin(m_service.demoUser(), demoHash(), autoLogin, 1, message), 1);
    expected.append({demoUser(), demoHash(), autoLogin, 1, autoLogin});
    QCOMPARE(rows(), expected);
    // Exactly one default row remains in either case.
    QCOMPARE(
        DbControl::connection().execScalar(QStringLiteral("SELECT count(*) FROM loginuser WHERE i_isdefaultuser = 1")),
        1);
}

void TestLoginHistory::autoLogin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("isDefault");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("flagsAfter");
    // This hash matches the demo password that autoLogin checks the service still has.
    const QString right = hashed(QStringLiteral("123456"));
    // A value of -1 for isDefault means no row is inserted, so flagsAfter is never compared.
    QTest::newRow("empty history") << QString() << -1 << 0 << -1;
    // A history with no default row gives no auto-login and leaves the message untouched.
    QTest::newRow("no default row") << right << 0 << 0 << 0;
    QTest::newRow("stored digest") << right << 1 << 1 << 1;
    // The stored value is UnscrambleStoredPassword's output for the same password; auto-login
    // succeeds and the row keeps that value.
    QTest::newRow("older scrambled form") << UnscrambleStoredPassword(QStringLiteral("123456")) << 1 << 1 << 1;
    // The service refuses a hash of another password, so the default and auto flags are cleared to
    // 0.
    QTest::newRow("password changed since") << hashed(QStringLiteral("654321")) << 1 << 0 << 0;
}

void TestLoginHistory::autoLogin()
{
    QFETCH(QString, stored);
    QFETCH(int, isDefault);
    QFETCH(int, result);
    QFETCH(int, flagsAfter);
    QCOMPARE(m_service.demoPassword(), QStringLiteral("123456"));
    if (isDefault >= 0) {
        insertRow({demoUser(), stored, isDefault, 1, isDefault});
    }
    // A sentinel value lets the test tell whether userAutoLogin wrote a message.
    const QString untouched = QStringLiteral("untouched");
    QString message = untouched;
    auto user = UserInformation::create();
    QCOMPARE(user->userAutoLogin(message), result);
    // CurrentUser is set to this object only when auto-login returns 1.
    QCOMPARE(CurrentUser::get() == user, result == 1);
    if (result == 1) {
        QCOMPARE(user->userNumber(), m_service.demoUser());
        QCOMPARE(message, untouched);
    } else if (isDefault == 1) {
        QVERIFY(message != untouched);
    } else {
        QCOMPARE(message, untouched);
    }
    if (isDefault < 0) {
        QVERIFY(rows().isEmpty());
        return;
    }
    // The history keeps the password in the form it was stored in.
    QCOMPARE(rows(), (QList<Row>{{demoUser(), stored, flagsAfter, 1, flagsAfter}}));
}

namespace {

// Where an automatic login is sent.
enum class Target
{
    ReferenceService,
    Nobody,
    ScriptedServer
};

} // namespace

void TestLoginHistory::autoLoginKeepsDefaultUnlessRefused_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("flagsAfter");
    const QByteArrayList none;
    // The target is carried as an int column.
    const auto scripted = static_cast<int>(Target::ScriptedServer);
    QTest::newRow("unknown user number") << static_cast<int>(Target::ReferenceService) << QStringLiteral("99999")
                                         << none << 200 << 0;
    // The scripted replies are JSON bodies; the case names say which bodies count as a refusal
    // that clears the flags (0) and which leave them set (1).
    QTest::newRow("wrong password, scripted")
        << scripted << QString() << QByteArrayList{R"({"en":2,"msg":"pw"})"} << 200 << 0;
    QTest::newRow("service unreachable") << static_cast<int>(Target::Nobody) << QString() << none << 200 << 1;
    QTest::newRow("server error status") << scripted << QString() << QByteArrayList{"{}"} << 500 << 1;
    QTest::newRow("reply not JSON") << scripted << QString() << QByteArrayList{"<html>busy</html>"} << 200 << 1;
    QTest::newRow("service's own failure")
        << scripted << QString() << QByteArrayList{R"({"en":5,"msg":"db"})"} << 200 << 1;
    // There are two replies: a login that succeeds with a token, then a details query that fails.
    QTest::newRow("details query fails") << scripted << QString()
                                         << QByteArrayList{R"({"en":0,"tk":"T1"})", R"({"en":3,"msg":"token"})"} << 200
                                         << 1;
}

// A stored automatic login is given up only when the service refuses its credentials; a service that
// cannot be reached, or answers nonsense, says nothing about them, so the next start tries again.
void TestLoginHistory::autoLoginKeepsDefaultUnlessRefused()
{
    QFETCH(int, target);
    QFETCH(QString, user);
    QFETCH(QByteArrayList, replies);
    QFETCH(int, status);
    QFETCH(int, flagsAfter);
    // An empty user column means the demo user.
    const int userNumber = user.isEmpty() ? demoUser() : user.toInt();
    insertRow({userNumber, demoHash(), 1, 1, 1});
    std::optional<FakeHttpServer> scripted;
    if (target == static_cast<int>(Target::ScriptedServer)) {
        scripted.emplace();
        for (qsizetype i = 0; i < replies.size(); ++i) {
            // Every reply but the last answers with 200; only the last gets the row's status, so
            // the "server error status" case answers its single reply with 500.
            scripted->pushJson(replies.at(i), i + 1 == replies.size() ? status : 200);
        }
        pointServiceClientAt(scripted->port());
    } else if (target == static_cast<int>(Target::Nobody)) {
        // A port that was just given up has nobody listening on it.
        const int port = FakeHttpServer().port();
        pointServiceClientAt(port);
    }
    QString message;
    // Every case fails with a message and no current user; the cases differ only in whether the
    // flags survive.
    QCOMPARE(UserInformation::create()->userAutoLogin(message), 0);
    QVERIFY(!message.isEmpty());
    QVERIFY(!CurrentUser::get());
    QCOMPARE(rows(), (QList<Row>{{userNumber, demoHash(), flagsAfter, 1, flagsAfter}}));
}

void TestLoginHistory::failingStatementRollsBack()
{
    insertRow({7, QStringLiteral("a"), 1, 1, 1});
    // The trigger aborts every insert into loginuser.
    DbControl::connection().execDML(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON loginuser BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    QString message;
    auto user = UserInformation::create();
    // The default of user 7 was cleared inside the transaction before the insertion failed.
    QCOMPARE(user->userLogin(m_service.demoUser(), demoHash(), 1, 1, message), 1);
    // The login still succeeds and sets the current user, even though writing the history failed.
    QCOMPARE(CurrentUser::get(), user);
    // User 7 is still the default, so clearing its flag was undone together with the failed
    // insert.
    QCOMPARE(rows(), (QList<Row>{{7, QStringLiteral("a"), 1, 1, 1}}));
    // No transaction is left open: the next login records normally.
    DbControl::connection().execDML(QStringLiteral("DROP TRIGGER refuse;"));
    QCOMPARE(user->userLogin(m_service.demoUser(), demoHash(), 1, 1, message), 1);
    // With the trigger gone, a normal login clears user 7's default and adds the demo user's row.
    QCOMPARE(rows(), (QList<Row>{{7, QStringLiteral("a"), 0, 1, 0}, {demoUser(), demoHash(), 1, 1, 1}}));
}

void TestLoginHistory::dialogListAndRemove()
{
    insertRow({5, QStringLiteral("old"), 0, 0, 0}, QStringLiteral("2014-01-01 08:00:00"));
    insertRow({6, QString(65, QLatin1Char('x')), 0, 1, 1}, QStringLiteral("2015-01-01 08:00:00"));
    // Entries are listed with the default first and then newest first: 7 (default, 2013), then 6
    // (2015), then 5 (2014).
    insertRow({7, QStringLiteral("default"), 1, 1, 1}, QStringLiteral("2013-01-01 08:00:00"));
    QList<LoginHistory::Entry> entries;
    QVERIFY(LoginHistory::entries(entries));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).userNumber, 7);
    QCOMPARE(entries.at(0).isDefault, 1);
    QCOMPARE(entries.at(1).userNumber, 6);
    // The 65-character stored password is listed cut to its first 64 characters.
    QCOMPARE(entries.at(1).password, QString(64, QLatin1Char('x')));
    QCOMPARE(entries.at(1).savePassword, 1);
    QCOMPARE(entries.at(1).autoLogin, 1);
    QCOMPARE(entries.at(2).userNumber, 5);

    // Typed text: only the exact number removes its row.
    for (const QString& typed : {QStringLiteral("6x"), QStringLiteral("1' OR 1=1 --"), QStringLiteral("99")}) {
        // removeUser reports success even when nothing matches, while all three rows stay; the
        // quoted text removes nothing.
        QVERIFY(LoginHistory::removeUser(typed));
        QCOMPARE(rows().size(), 3);
    }
    QVERIFY(LoginHistory::removeUser(QStringLiteral("6")));
    QCOMPARE(rows().size(), 2);
    // After user 6 is removed, the rows ordered by number are 5 and 7.
    QCOMPARE(std::get<0>(rows().at(1)), 7);
}

void TestLoginHistory::closedDatabaseFailsQuietly()
{
    insertRow({demoUser(), demoHash(), 1, 1, 1});
    // With the database closed, listing and removal return false and auto-login returns 0, but a
    // login still returns 1.
    DbControl::DBDeInit();
    QList<LoginHistory::Entry> entries;
    QString message;
    auto user = UserInformation::create();
    const bool listed = LoginHistory::entries(entries);
    const bool removed = LoginHistory::removeUser(QStringLiteral("7"));
    const int autoResult = user->userAutoLogin(message);
    // A login does not depend on the history.
    const int loginResult = user->userLogin(m_service.demoUser(), demoHash(), 1, 1, message);
    // The database is reopened before the checks, so a failing check cannot leave it closed and
    // rows() can read the table.
    DbControl::DBInit(m_dir.filePath(QStringLiteral("movira.db")));
    QVERIFY(!listed);
    QVERIFY(entries.isEmpty());
    QVERIFY(!removed);
    QCOMPARE(autoResult, 0);
    QCOMPARE(loginResult, 1);
    // The row inserted before closing is unchanged, so nothing was written while the database was
    // closed.
    QCOMPARE(rows(), (QList<Row>{{demoUser(), demoHash(), 1, 1, 1}}));
}

QTEST_GUILESS_MAIN(TestLoginHistory)
#include "test_loginhistory.moc"
