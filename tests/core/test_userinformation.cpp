/*
 * Checks UserInformation's service operations (login, register, query, modify, password change,
 * binding, recorder owner and task counters) against a fake HTTP server that records request
 * targets and answers from queued replies. Most tests first log in through loggedIn(), which uses
 * two queued replies and two recorded targets, and then queue one more reply for the operation
 * under test. The token lives in the ServiceToken singleton and the logged-in user in CurrentUser;
 * init() resets both before each test. The tests cover request strings, refusal texts for each en
 * value, malformed replies that must leave the stored state unchanged, and checks that fail
 * locally and send nothing.
 */
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/data/userinformation.h"
#include "core/service/servicetoken.h"
#include "support/fakehttpserver.h"
#include "support/servicetarget.h"

#include <QTest>

namespace {

// kHash is the password hash used for every login, and kNewHash is the replacement in password
// changes. Both are compared literally inside request targets.
const QString kHash = QStringLiteral("8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");
const QString kNewHash = QStringLiteral("ef797c8118f02dfb649607dd5d3f8c7623048c9c063d532cc95c5ed7a898a64f");
// The details reply that login's own user query reads. The null em, ad and ec fields come back as
// empty strings, which is why email() and deviceNumber() compare equal to QString().
const QByteArray kUserReply = R"({"en":0,"un":"张三","ut":4,"ug":1,"bd":null,"ic":"110101199001011234",
    "ph":"13800000000","em":null,"ct":"北京","ad":null,"ec":null})";

// Runs one operation by name on a logged-in user and returns its result.
int run(const QString& operation, UserInformation& user, QString& message)
{
    // These locals only receive output that no caller reads.
    QString owner;
    int uc = 0;
    int dc = 0;
    int rc = 0;
    if (operation == QLatin1String("login")) {
        return user.userLogin(QStringLiteral("10086"), kHash, 0, 0, message);
    }
    if (operation == QLatin1String("regist")) {
        return user.userRegist(QStringLiteral("张三"), QStringLiteral("1"), kHash, QStringLiteral("2"), QString(),
                               QStringLiteral("3"), QString(), message);
    }
    if (operation == QLatin1String("query")) {
        return user.userQuery(QStringLiteral("10086"), message);
    }
    if (operation == QLatin1String("modify")) {
        return user.userModify(QStringLiteral("10086"), QStringLiteral("李四"), QString(), QString(), QString(),
                               QString(), QString(), QString(), message);
    }
    if (operation == QLatin1String("password")) {
        // The stored hash is passed as the old password so that the local old-password check
        // passes and the request is sent; wrongOldPasswordSendsNothing covers the opposite case.
        return user.userUpdatePassword(QStringLiteral("10086"), user.passwordHash(), kNewHash, message);
    }
    if (operation == QLatin1String("bind")) {
        return user.equipmentBind(QStringLiteral("10086"), QStringLiteral("MVR1"), message);
    }
    if (operation == QLatin1String("owner")) {
        return user.equipmentQuery(QStringLiteral("MVR1"), owner, message);
    }
    // Any name not matched above, including "task", falls through to taskQuery.
    return user.taskQuery(uc, dc, rc, message);
}

} // namespace

class TestUserInformation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void requestStrings_data();
    void requestStrings();
    void loginOlderFormPasswordIsHashed();
    void refusals_data();
    void refusals();
    void badRepliesLeaveStateAlone_data();
    void badRepliesLeaveStateAlone();
    void loginFillsUserAndToken();
    void loginWhoseQueryFailsKeepsNewToken();
    void noTokenSendsNothing();
    void wrongOldPasswordSendsNothing();
    void equipmentQueryUnbound();
    void taskQueryLastElementWins();
    void loginTransportFailureSaysWhy_data();
    void loginTransportFailureSaysWhy();

private:
    // Logs a user in against the fake server (login reply, then the details reply).
    std::shared_ptr<UserInformation> loggedIn(FakeHttpServer& server);
};

void TestUserInformation::init()
{
    // Clearing the token and releasing CurrentUser stops one test's login from carrying over into
    // the next.
    ServiceToken::instance().clear();
    CurrentUser::release();
}

std::shared_ptr<UserInformation> TestUserInformation::loggedIn(FakeHttpServer& server)
{
    pointServiceClientAt(server.port());
    // The replies are consumed in order. The first answers the login and supplies token T1. The
    // second answers the user query that userLogin issues itself, which is why requestStrings sees
    // the userquery target at index 1.
    server.pushJson(R"({"en":0,"tk":"T1"})");
    server.pushJson(kUserReply);
    auto user = UserInformation::create();
    QString message;
    // A failed login returns nullptr, and each caller's QVERIFY(user) stops the test there.
    if (user->userLogin(QStringLiteral("10086"), kHash, 0, 0, message) != 1) {
        return nullptr;
    }
    return user;
}

void TestUserInformation::requestStrings_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    // The empty email and address are left out, and the '&' in the name becomes %26. The request
    // carries no tk, although the user is logged in.
    QTest::newRow("register: escaped free text, optional em and ad skipped")
        << QStringLiteral("regist-escaped")
        << (QStringLiteral("/api/userregister?un=%E5%BC%A0%26%E4%B8%89&ic=110101199001011234&pw=") + kHash
            + QStringLiteral("&ph=13800000000&ct=%E5%8C%97%E4%BA%AC"));
    QTest::newRow("user query") << QStringLiteral("query") << QStringLiteral("/api/userquery?tk=T1&lc=10086");
    // Only fields that differ from the stored details are sent. Name and ID card match and are
    // omitted, phone and email are new, and the stored city cleared to empty is sent as a bare
    // "ct=". Address and device are empty on both sides, so they are not sent.
    QTest::newRow("modify: only changed details, an emptied one with '='")
        << QStringLiteral("modify-changed")
        << QStringLiteral("/api/usermodify?tk=T1&lc=10086&ph=13900000000&em=a%40b.c&ct=");
    QTest::newRow("modify: nothing changed")
        << QStringLiteral("modify-same") << QStringLiteral("/api/usermodify?tk=T1&lc=10086");
    QTest::newRow("password") << QStringLiteral("password")
                              << (QStringLiteral("/api/passwordmodify?tk=T1&lc=10086&pw=") + kHash
                                  + QStringLiteral("&npw=") + kNewHash);
    // Binding goes to usermodify with an ec field, and both '/' and '&' in the device number are
    // escaped.
    QTest::newRow("bind: device number escaped")
        << QStringLiteral("bind-escaped") << QStringLiteral("/api/usermodify?tk=T1&lc=10086&ec=MVR%2F1%261");
    // The recorder-owner query sends no token.
    QTest::newRow("owner of a recorder") << QStringLiteral("owner")
                                         << QStringLiteral("/api/equipmentquery?ec=MVR1200A0001");
    QTest::newRow("task counters") << QStringLiteral("task") << QStringLiteral("/api/taskquery?tk=T1");
}

void TestUserInformation::requestStrings()
{
    QFETCH(QString, operation);
    FakeHttpServer server;
    const std::shared_ptr<UserInformation> user = loggedIn(server);
    QVERIFY(user);
    QCOMPARE(server.targets().value(0),
             QStringLiteral("/api/userlogin?lc=10086&pw=") + kHash + QStringLiteral("&lct=1"));
    QCOMPARE(server.targets().value(1), QStringLiteral("/api/userquery?tk=T1&lc=10086"));
    QString message;
    QString owner;
    int counters[3] = {};
    if (operation == QLatin1String("regist-escaped")) {
        server.pushJson(R"({"en":1,"msg":"dup"})");
        user->userRegist(QStringLiteral("张&三"), QStringLiteral("110101199001011234"), kHash,
                         QStringLiteral("13800000000"), QString(), QStringLiteral("北京"), QString(), message);
    } else if (operation == QLatin1String("query")) {
        user->userQuery(QStringLiteral("10086"), message);
    } else if (operation == QLatin1String("modify-changed")) {
        user->userModify(QStringLiteral("10086"), QStringLiteral("张三"), QStringLiteral("110101199001011234"),
                         QStringLiteral("13900000000"), QStringLiteral("a@b.c"), QString(), QString(), QString(),
                         message);
    } else if (operation == QLatin1String("modify-same")) {
        user->userModify(QStringLiteral("10086"), user->name(), user->idCard(), user->phone(), user->email(),
                         user->city(), user->address(), user->deviceNumber(), message);
    } else if (operation == QLatin1String("password")) {
        user->userUpdatePassword(QStringLiteral("10086"), kHash, kNewHash, message);
    } else if (operation == QLatin1String("bind-escaped")) {
        user->equipmentBind(QStringLiteral("10086"), QStringLiteral("MVR/1&1"), message);
    } else if (operation == QLatin1String("owner")) {
        user->equipmentQuery(QStringLiteral("MVR1200A0001"), owner, message);
    } else {
        user->taskQuery(counters[0], counters[1], counters[2], message);
    }
    // Exactly three targets: the login, its user query, and the single request the operation under
    // test sends.
    QCOMPARE(server.targets().size(), 3);
    QTEST(server.targets().at(2), "target");
}

void TestUserInformation::loginOlderFormPasswordIsHashed()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    // A refusal is enough here, because the test is about what was sent.
    server.pushJson(R"({"en":2,"msg":"bad"})");
    auto user = UserInformation::create();
    QString message;
    // "476103" is "123456" with every character XOR 0x05.
    QCOMPARE(user->userLogin(QStringLiteral("10086"), QStringLiteral("476103"), 0, 0, message), 0);
    // The older-form password is sent as kHash, the same value loggedIn passes directly.
    QCOMPARE(server.targets().value(0),
             QStringLiteral("/api/userlogin?lc=10086&pw=") + kHash + QStringLiteral("&lct=1"));
    QCOMPARE(message, QStringLiteral("登录密码错误"));
}

void TestUserInformation::refusals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("en");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    // The msg every refusal reply carries. Rows that expect it show msg passed through, and the
    // other rows show a fixed text chosen by operation and en.
    const QString serviceText = QStringLiteral("服务说明");
    QTest::newRow("login en 1") << QStringLiteral("login") << 1 << 0 << QStringLiteral("用户登录编号不存在");
    QTest::newRow("login en 2") << QStringLiteral("login") << 2 << 0 << QStringLiteral("登录密码错误");
    QTest::newRow("login en 7") << QStringLiteral("login") << 7 << 0 << serviceText;
    QTest::newRow("regist en 1") << QStringLiteral("regist") << 1 << 0 << QStringLiteral("您的身份证号已经注册过");
    QTest::newRow("regist en 2") << QStringLiteral("regist") << 2 << 0 << QStringLiteral("该设备已被绑定");
    QTest::newRow("regist en 9") << QStringLiteral("regist") << 9 << 0 << serviceText;
    QTest::newRow("query en 1") << QStringLiteral("query") << 1 << 0 << serviceText;
    QTest::newRow("query en 2") << QStringLiteral("query") << 2 << 0 << serviceText;
    QTest::newRow("modify en 1") << QStringLiteral("modify") << 1 << 0 << QStringLiteral("该设备已被绑定");
    QTest::newRow("modify en 2") << QStringLiteral("modify") << 2 << 0 << serviceText;
    QTest::newRow("password en 1") << QStringLiteral("password") << 1 << 0 << QStringLiteral("旧密码匹配错误");
    QTest::newRow("password en 2") << QStringLiteral("password") << 2 << 0 << serviceText;
    QTest::newRow("bind en 1") << QStringLiteral("bind") << 1 << 0 << QStringLiteral("该设备已被绑定");
    QTest::newRow("bind en 3") << QStringLiteral("bind") << 3 << 0 << serviceText;
    // For an owner query, en 1 is a success, and message keeps its preset value.
    QTest::newRow("owner en 1 is success") << QStringLiteral("owner") << 1 << 1 << QStringLiteral("untouched");
    QTest::newRow("owner en 2") << QStringLiteral("owner") << 2 << 0 << serviceText;
    QTest::newRow("task en 1") << QStringLiteral("task") << 1 << 0 << serviceText;
}

void TestUserInformation::refusals()
{
    QFETCH(QString, operation);
    QFETCH(int, en);
    FakeHttpServer server;
    const std::shared_ptr<UserInformation> user = loggedIn(server);
    QVERIFY(user);
    // The row's en is placed into a reply that also carries the msg text.
    server.pushJson(QStringLiteral(R"({"en":%1,"msg":"服务说明"})").arg(en).toUtf8());
    // The preset shows whether the operation wrote message at all.
    QString message = QStringLiteral("untouched");
    QTEST(run(operation, *user, message), "result");
    QTEST(message, "message");
}

void TestUserInformation::badRepliesLeaveStateAlone_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    const QByteArray notJson = "<html>";
    const QStringList operations{QStringLiteral("login"), QStringLiteral("query"), QStringLiteral("password"),
                                 QStringLiteral("bind"),  QStringLiteral("owner"), QStringLiteral("task")};
    // Each operation gets five malformed replies. A 500 status fails even with a valid body. A
    // number-typed en given as text, and an array at the root, are both rejected.
    for (const QString& operation : operations) {
        QTest::addRow("%s not json", qPrintable(operation)) << operation << 200 << notJson;
        QTest::addRow("%s status 500", qPrintable(operation)) << operation << 500 << QByteArray("{\"en\":0}");
        QTest::addRow("%s status 204", qPrintable(operation)) << operation << 204 << QByteArray();
        QTest::addRow("%s en as text", qPrintable(operation)) << operation << 200 << QByteArray(R"({"en":"0"})");
        QTest::addRow("%s json array", qPrintable(operation)) << operation << 200 << QByteArray("[1,2]");
    }
    // These rows put a wrong type into one key that a single operation reads, such as a numeric
    // tk, a string ut, or an object where vl should be an array.
    QTest::newRow("login tk a number") << QStringLiteral("login") << 200 << QByteArray(R"({"en":0,"tk":5})");
    QTest::newRow("query ut a string") << QStringLiteral("query") << 200
                                       << QByteArray(R"({"en":0,"un":"王五","ut":"4"})");
    QTest::newRow("query un a number") << QStringLiteral("query") << 200 << QByteArray(R"({"en":0,"un":7,"ut":4})");
    QTest::newRow("owner lc a number") << QStringLiteral("owner") << 200 << QByteArray(R"({"en":0,"lc":10086})");
    QTest::newRow("task vl an object") << QStringLiteral("task") << 200 << QByteArray(R"({"en":0,"vl":{"uc":"1"}})");
    QTest::newRow("task uc a number") << QStringLiteral("task") << 200 << QByteArray(R"({"en":0,"vl":[{"uc":1}]})");
    // A value nested 5000 brackets deep must still end as the malformed-reply error.
    QTest::newRow("deep nesting") << QStringLiteral(
        "query") << 200 << (QByteArray(R"({"en":0,"un":)") + QByteArray(5000, '[') + QByteArray(5000, ']') + "}");
}

void TestUserInformation::badRepliesLeaveStateAlone()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakeHttpServer server;
    const std::shared_ptr<UserInformation> user = loggedIn(server);
    QVERIFY(user);
    server.pushJson(body, status);
    QString message;
    // Every malformed reply gives 0 and the same text. The checks that follow confirm that the
    // token, name, type, password hash and device from loggedIn are all unchanged.
    QCOMPARE(run(operation, *user, message), 0);
    QCOMPARE(message, QStringLiteral("远程服务器处理错误"));
    QCOMPARE(ServiceToken::instance().value(), QStringLiteral("T1"));
    QCOMPARE(user->name(), QStringLiteral("张三"));
    QCOMPARE(user->userType(), 4);
    QCOMPARE(user->passwordHash(), kHash);
    QCOMPARE(user->deviceNumber(), QString());
}

void TestUserInformation::loginFillsUserAndToken()
{
    FakeHttpServer server;
    const std::shared_ptr<UserInformation> user = loggedIn(server);
    QVERIFY(user);
    QCOMPARE(ServiceToken::instance().value(), QStringLiteral("T1"));
    // A successful login installs this user as CurrentUser.
    QCOMPARE(CurrentUser::get(), user);
    QCOMPARE(user->userNumber(), QStringLiteral("10086"));
    QCOMPARE(user->city(), QStringLiteral("北京"));
    QCOMPARE(user->ug(), 1);
    QCOMPARE(user->email(), QString());
    // ut 4 from kUserReply maps to this type text.
    QCOMPARE(user->userTypeText(), QStringLiteral("普通用户"));
}

void TestUserInformation::loginWhoseQueryFailsKeepsNewToken()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    // The login succeeds with token T2, but the details query is refused with en 5.
    server.pushJson(R"({"en":0,"tk":"T2"})");
    server.pushJson(R"({"en":5,"msg":"查询失败"})");
    auto user = UserInformation::create();
    QString message;
    // The result is 0 with the query's msg. T2 is kept as the token, and no CurrentUser is set.
    QCOMPARE(user->userLogin(QStringLiteral("10086"), kHash, 1, 1, message), 0);
    QCOMPARE(message, QStringLiteral("查询失败"));
    QCOMPARE(ServiceToken::instance().value(), QStringLiteral("T2"));
    QVERIFY(!CurrentUser::get());
}

void TestUserInformation::noTokenSendsNothing()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    auto user = UserInformation::create();
    QString message;
    // With no token, the query fails before sending and gives the malformed-reply text, unlike
    // Register's text in the same situation.
    QCOMPARE(user->userQuery(QStringLiteral("10086"), message), 0);
    QCOMPARE(message, QStringLiteral("远程服务器处理错误"));
    QVERIFY(server.targets().isEmpty());
}

void TestUserInformation::wrongOldPasswordSendsNothing()
{
    FakeHttpServer server;
    const std::shared_ptr<UserInformation> user = loggedIn(server);
    QVERIFY(user);
    QString message;
    // kNewHash as the old password does not match the stored kHash, so the change is rejected
    // locally. Only the two login targets are recorded.
    QCOMPARE(user->userUpdatePassword(QStringLiteral("10086"), kNewHash, kHash, message), 0);
    QCOMPARE(message, QStringLiteral("原密码错误，请重新输入"));
    QCOMPARE(server.targets().size(), 2);
}

void TestUserInformation::equipmentQueryUnbound()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    // Neither call needs a login. en 1 means the recorder is unbound, so the result is 1 with
    // owner cleared. en 0 fills owner from lc.
    server.pushJson(R"({"en":1,"msg":"none"})");
    server.pushJson(R"({"en":0,"lc":"10086"})");
    auto user = UserInformation::create();
    QString owner = QStringLiteral("old");
    QString message;
    QCOMPARE(user->equipmentQuery(QStringLiteral("MVR1"), owner, message), 1);
    QCOMPARE(owner, QString());
    QCOMPARE(user->equipmentQuery(QStringLiteral("MVR1"), owner, message), 1);
    QCOMPARE(owner, QStringLiteral("10086"));
}

void TestUserInformation::taskQueryLastElementWins()
{
    FakeHttpServer server;
    const std::shared_ptr<UserInformation> user = loggedIn(server);
    QVERIFY(user);
    // Each array element overwrites the counters, so the last one decides. "4x" reads as 4, "x"
    // reads as 0 and "6" reads as 6. The -1 presets show that every counter was written.
    server.pushJson(R"({"en":0,"vl":[{"uc":"1","dc":"2","rc":"3"},{"uc":"4x","dc":"x","rc":"6"}]})");
    int uc = -1;
    int dc = -1;
    int rc = -1;
    QString message;
    QCOMPARE(user->taskQuery(uc, dc, rc, message), 1);
    QCOMPARE(uc, 4);
    QCOMPARE(dc, 0);
    QCOMPARE(rc, 6);
}

// The service down, paused or failing are different things for the user to do something about; a
// refused connection names the address and port that were tried.
void TestUserInformation::loginTransportFailureSaysWhy_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("messageId");
    QTest::newRow("refused") << QStringLiteral("refused") << 4091;
    QTest::newRow("never answers") << QStringLiteral("paused") << 4092;
    QTest::newRow("status 500") << QStringLiteral("failing") << 4000;
}

void TestUserInformation::loginTransportFailureSaysWhy()
{
    QFETCH(QString, service);
    QFETCH(int, messageId);
    FakeHttpServer server;
    // servicePortIn gives the port for the service state this row names.
    const int port = servicePortIn(server, service);
    // The 500 reply only matters for the "failing" row.
    server.pushJson(R"({"en":0,"tk":"T1"})", 500);
    pointServiceClientAt(port, 1);
    auto user = UserInformation::create();
    QString message;
    QCOMPARE(user->userLogin(QStringLiteral("10086"), kHash, 0, 0, message), 0);
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
    // Row 4000 expects the plain text. The other rows expect their text filled with the address
    // and port that were tried.
    QCOMPARE(message, messageId == 4000 ? UiText::text(4000) : UiText::filled(messageId, endpoint));
    QCOMPARE(message.contains(endpoint), messageId != 4000);
    // init cleared the token and the login failed, so the token stays empty.
    QVERIFY(ServiceToken::instance().value().isEmpty());
}

// GUILESS_MAIN runs the tests under a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUserInformation)
#include "test_userinformation.moc"
