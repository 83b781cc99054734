/*
 * Runs movira-cli against a FakeHttpServer that answers each request from a queue of canned
 * replies, and checks how each command fails on a bad reply. commands lists every command with the
 * replies its requests get before the bad one. failureNamesTheReply_data crosses that list with
 * kinds of bad reply. init gives each row a new server, rewrites MOVIRA.ini for its port and makes
 * a remembered login, so a command started later logs in by itself, costing two queued replies.
 * downloadOfAListedRowThatCannotBeStored queues a list row whose name or size cannot be stored and
 * checks that the download refuses it.
 */
#include "support/clirun.h"
#include "support/fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Reply = FakeHttpServer::Reply;

// A successful login reply, with code 0 and a token.
const QByteArray kLoginOk = R"({"en":0,"tk":"T1"})";
// A successful user query reply; it is the second reply every logged-in command uses.
const QByteArray kUserOk = R"({"en":0,"un":"x","ut":1,"ec":"QTR-205A0012345"})";
// The one recording the list of the table's download rows holds, under data identifier "a1".
const QByteArray kListRow =
    R"({"en":0,"cu":"1","vl":[{"ds":"a1","dn":"%1","das":%2,"dct":"3600","ec":"QTR-205A0012345"}]})";

// One CLI command under test: its arguments, its stdin, and the good replies queued ahead of the
// bad one.
struct Command
{
    // Used as the first half of each data row's name.
    const char* name;
    QStringList args;
    QByteArray input;
    QList<QByteArray> before; // replies to the requests before the one that gets the hostile reply
    bool readsKeys;           // the hostile request's reply has keys beside "en" and "msg"
};

// The before list picks which request gets the bad reply: login with none hits the login request
// itself, while login's user query passes the login and hits the user query. Automatic login with
// none hits the login the remembered account makes, and user show with one good reply hits its
// user query. Recorder owner needs no login.
QList<Command> commands()
{
    // The two replies the automatic login uses up (login, then user query) before the command's
    // own request.
    const QList<QByteArray> loggedIn{kLoginOk, kUserOk};
    return {
        {"login", {QStringLiteral("login"), QStringLiteral("10086")}, "pw\n", {}, true},
        {"login's user query", {QStringLiteral("login"), QStringLiteral("10086")}, "pw\n", {kLoginOk}, true},
        {"register",
         {QStringLiteral("register"), QStringLiteral("--name"), QStringLiteral("N"), QStringLiteral("--id-card"),
          QStringLiteral("110101199001011234"), QStringLiteral("--phone"), QStringLiteral("13800000000"),
          QStringLiteral("--city"), QStringLiteral("BJ")},
         "pw\n",
         {},
         true},
        {"automatic login", {QStringLiteral("user"), QStringLiteral("show")}, {}, {}, true},
        {"user show", {QStringLiteral("user"), QStringLiteral("show")}, {}, {kLoginOk}, true},
        {"user modify",
         {QStringLiteral("user"), QStringLiteral("modify"), QStringLiteral("--name"), QStringLiteral("N")},
         {},
         loggedIn,
         false},
        {"user password", {QStringLiteral("user"), QStringLiteral("password")}, "pw\nnew\n", loggedIn, false},
        {"user bind",
         {QStringLiteral("user"), QStringLiteral("bind"), QStringLiteral("QTR-205A0099999")},
         {},
         loggedIn,
         false},
        {"recorder owner",
         {QStringLiteral("recorder"), QStringLiteral("owner"), QStringLiteral("QTR-205A0012345")},
         {},
         {},
         true},
        {"remote list", {QStringLiteral("remote"), QStringLiteral("list")}, {}, loggedIn, true},
        {"reports list", {QStringLiteral("reports"), QStringLiteral("list")}, {}, loggedIn, true},
        {"report show", {QStringLiteral("report"), QStringLiteral("show"), QStringLiteral("a1")}, {}, loggedIn, true},
        {"report pdf",
         {QStringLiteral("report"), QStringLiteral("pdf"), QStringLiteral("a1"), QStringLiteral("x.pdf")},
         {},
         loggedIn,
         true},
        {"download", {QStringLiteral("download"), QStringLiteral("a1")}, {}, loggedIn, true},
    };
}

} // namespace

// movira-cli against a broken or hostile service: every command that talks to it and fails says on
// stderr which reply was wrong and how, never ends with status 1 in silence.
class TestCliHostileReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every data row, so each row starts with its own server and its own
    // fresh login.
    void init();
    void failureNamesTheReply_data();
    void failureNamesTheReply();
    void downloadOfAListedRowThatCannotBeStored_data();
    void downloadOfAListedRowThatCannotBeStored();

private:
    int run(const QStringList& args, const QByteArray& input, QByteArray* out, QByteArray* err);

    // A new one for each row: no reply of one row is left for the next.
    std::unique_ptr<FakeHttpServer> m_server;
    // Shared by all rows; init rewrites its MOVIRA.ini with the new server's port each time.
    QTemporaryDir m_programDir;
};

// The commands log in with the user a login remembered.
void TestCliHostileReplies::init()
{
    // Replacing the pointer destroys the previous row's server, together with any replies it did
    // not use.
    m_server = std::make_unique<FakeHttpServer>();
    QFile ini(QDir(m_programDir.path()).filePath(QStringLiteral("MOVIRA.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Nothing listens on the transfer port 1: a transfer fails at once.
    ini.write(QStringLiteral("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=127.0.0.1\napiport=%1\ntcpport=1\n")
                  .arg(m_server->port())
                  .toUtf8());
    ini.close();
    // The two replies the login below uses: the login itself, then the user query.
    m_server->pushJson(kLoginOk);
    m_server->pushJson(kUserOk);
    QByteArray out;
    QByteArray err;
    // --remember --auto stores this login, so the commands under test log in without being given a
    // password.
    QCOMPARE(
        run({QStringLiteral("login"), QStringLiteral("10086"), QStringLiteral("--remember"), QStringLiteral("--auto")},
            "pw\n", &out, &err),
        0);
}

int TestCliHostileReplies::run(const QStringList& args, const QByteArray& input, QByteArray* out, QByteArray* err)
{
    return runCli(QStringLiteral(MOVIRA_CLI_PATH), m_programDir.path(), args, input, out, err);
}

void TestCliHostileReplies::failureNamesTheReply_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("before");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("hostile");
    QTest::addColumn<QString>("cause");
    // One kind of bad reply: the HTTP status, the body, and the text stderr must contain.
    struct Hostile
    {
        const char* name;
        int status;
        QByteArray body;
        const char* cause;
        bool keysOnly; // only where the reply's keys are read
    };
    // The cause ", not " for the mixed key types matches any message of the form "X is a Y, not a
    // Z", whichever key is read first.
    const QList<Hostile> hostiles{
        {"not JSON", 200, "<html>502 bad gateway</html>", "not JSON", false},
        {"truncated", 200, R"({"en":0,"vl":[{"ds":"a1","dn":"x)", "not JSON", false},
        {"an array", 200, "[0,1]", "an array, not an object", false},
        {"code as text", 200, R"({"en":"0","msg":"ok"})", "en is a string, not a number", false},
        {"keys of other types", 200,
         R"({"en":0,"tk":7,"lc":[1],"un":{},"ut":"1","cu":5,"vl":"rows","ds":[],"ec":1,"ph":2})", ", not ", true},
        {"refused without a word", 200, R"({"en":9})", "code 9 and no message", false},
        {"HTTP status 500", 500, R"({"en":0})", "HTTP status 500", false},
    };
    for (const Command& command : commands()) {
        for (const Hostile& hostile : hostiles) {
            // A reply with only wrong key types is left out for commands that read no keys beside
            // en and msg, since such a command may still succeed on it.
            if (hostile.keysOnly && !command.readsKeys) {
                continue;
            }
            // Each row is named after the command and the kind of bad reply, for example
            // "download, truncated".
            QTest::addRow("%s, %s", command.name, hostile.name)
                << command.args << command.input << command.before << hostile.status << hostile.body
                << QString::fromLatin1(hostile.cause);
        }
    }
}

void TestCliHostileReplies::failureNamesTheReply()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, before);
    QFETCH(int, status);
    QFETCH(QByteArray, hostile);
    QFETCH(QString, cause);
    // The good replies go in first, so that the bad one reaches exactly the request this command
    // has to fail on.
    for (const QByteArray& reply : before) {
        m_server->pushJson(reply);
    }
    m_server->push({status, hostile});
    // Whatever comes after the hostile reply is refused as well, so that no later step can succeed.
    for (int i = 0; i < 4; ++i) {
        m_server->push({status, hostile});
    }
    QByteArray out;
    QByteArray err;
    // Every bad reply must end in status 1, never in 0 or in the usage status 2.
    QCOMPARE(run(args, input, &out, &err), 1);
    const QString said = QString::fromUtf8(err);
    // stderr must name the endpoint (a path under /api/) and say what was wrong with the reply.
    QVERIFY2(said.contains(QLatin1String("the reply to /api/")) && said.contains(cause), qPrintable(said));
}

void TestCliHostileReplies::downloadOfAListedRowThatCannotBeStored_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("cause");
    // The name climbs two folders up; the check at the end looks for the file at that place.
    QTest::newRow("name climbing out of the store")
        << QStringLiteral("../../evil.rcd") << 1000 << QStringLiteral("not one plain file name");
    QTest::newRow("name of a folder") << QStringLiteral("a/b.rcd") << 1000 << QStringLiteral("not one plain file name");
    // A size below zero cannot be stored, whatever the name.
    QTest::newRow("negative size") << QStringLiteral("20240101080000_01.rcd") << -5
                                   << QStringLiteral("negative size -5");
}

void TestCliHostileReplies::downloadOfAListedRowThatCannotBeStored()
{
    QFETCH(QString, fileName);
    QFETCH(int, size);
    QFETCH(QString, cause);
    m_server->pushJson(kLoginOk);
    m_server->pushJson(kUserOk);
    // The data list reply holds one row with the given name and size, so for the first row dn is
    // ../../evil.rcd and das is 1000.
    m_server->pushJson(QString::fromUtf8(kListRow).arg(fileName).arg(size).toUtf8());
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({QStringLiteral("download"), QStringLiteral("a1")}, {}, &out, &err), 1);
    const QString said = QString::fromUtf8(err);
    // The fault is laid on the list reply, /api/datalistquery, before any transfer is tried.
    QVERIFY2(said.contains(QLatin1String("/api/datalistquery")) && said.contains(cause), qPrintable(said));
    // Nothing was made outside the store.
    QVERIFY(!QFileInfo::exists(QDir(m_programDir.path()).filePath(QStringLiteral("../../evil.rcd"))));
}

// The test runs with no GUI application; the fake server and the CLI need none.
QTEST_GUILESS_MAIN(TestCliHostileReplies)
#include "test_clihostilereplies.moc"
