/*
 * Exercises the client's account, device, list, report and transfer calls against a reference
 * service over loopback, checking both the result codes and messages they return and the values
 * they fill into the client objects. Each test begins logged out: init re-points the client at the
 * service's HTTP port and clears the shared token and current user, so a test that needs a session
 * logs in through demoLogin or registers a fresh account. Every password in these calls is sent as
 * the hash hashOf builds. QtTest runs the slots in declaration order, and the last one stops the
 * shared service, so no later test may rely on it.
 */
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/data/downloadquery.h"
#include "core/data/reportinfolist.h"
#include "core/data/userinformation.h"
#include "core/service/passwordhash.h"
#include "core/service/servicetoken.h"
#include "core/service/uploadregistration.h"
#include "core/transfer/downloadconversation.h"
#include "core/transfer/uploadconversation.h"
#include "support/loopbacktransfer.h"
#include "support/recordingfiles.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns HashPassword's out-parameter into a return value so a hash can be passed inline; the tests
// compare hashes, as with passwordHash() after a change, never plain passwords.
QString hashOf(const QString& password)
{
    QString hash;
    HashPassword(password, hash);
    return hash;
}

} // namespace

// The client's operations against the reference service on loopback.
class TestReferenceService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void loginOutcomes_data();
    void loginOutcomes();
    void registerThenLogIn();
    void modifyBindAndOwner();
    void passwordChange();
    void listsAndReport();
    void uploadRegistration();
    void uploadMakesReportAndDownloadReturnsFile();
    void staleTokenIsRefused();
    void stoppedServiceIsTransportFailure();

private:
    // One service shared by every test in this class; the accounts a test registers stay in it for
    // the tests that follow, which is why each registration uses its own ID card number.
    ReferenceService m_service;
    // Logs the demo account in on a fresh object; prints the service's message and returns null
    // when the result is not 1, so callers only need QVERIFY on it.
    std::shared_ptr<UserInformation> demoLogin();
};

void TestReferenceService::initTestCase()
{
    REQUIRE_REFERENCE_SERVICE(m_service, true);
    // loginOutcomes substitutes demoUser for an empty user number and demoLogin signs in with it,
    // so it must be known before any test runs.
    QVERIFY(!m_service.demoUser().isEmpty());
}

// Runs before every test function, so no token or current user left by one test is seen by the
// next.
void TestReferenceService::init()
{
    pointServiceClientAt(m_service.httpPort(), 5);
    ServiceToken::instance().clear();
    CurrentUser::release();
}

std::shared_ptr<UserInformation> TestReferenceService::demoLogin()
{
    auto user = UserInformation::create();
    QString message;
    if (user->userLogin(m_service.demoUser(), hashOf(m_service.demoPassword()), 0, 0, message) != 1) {
        qWarning() << message;
        return nullptr;
    }
    return user;
}

void TestReferenceService::loginOutcomes_data()
{
    // An empty userNumber stands for the demo account, whose number is only known once the service
    // runs; the first row succeeds because 123456 is the demo password.
    QTest::addColumn<QString>("userNumber");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("demo") << QString() << QStringLiteral("123456") << 1 << QString();
    QTest::newRow("wrong password (en 2)")
        << QString() << QStringLiteral("654321") << 0 << QStringLiteral("登录密码错误");
    QTest::newRow("unknown user (en 1)") << QStringLiteral("99999") << QStringLiteral("123456") << 0
                                         << QStringLiteral("用户登录编号不存在");
    // The whole string, '&' and '=' included, must reach the service as one user number: the row
    // expects the unknown-user outcome, not a login as user 10001.
    QTest::newRow("user number with delimiters")
        << QStringLiteral("10001&lc=10001") << QStringLiteral("123456") << 0 << QStringLiteral("用户登录编号不存在");
}

void TestReferenceService::loginOutcomes()
{
    QFETCH(QString, userNumber);
    QFETCH(QString, password);
    if (userNumber.isEmpty()) {
        userNumber = m_service.demoUser();
    }
    auto user = UserInformation::create();
    QString message;
    // QTEST compares the value with the current row's column of that name; on success the message
    // comes back empty.
    QTEST(user->userLogin(userNumber, hashOf(password), 0, 0, message), "result");
    QTEST(message, "message");
    QFETCH(int, result);
    // Only a successful login makes this object the current user; a failed one must leave it
    // unset.
    QCOMPARE(CurrentUser::get() == user, result == 1);
    if (result == 1) {
        // The demo account's stored details, filled into the object from the login reply.
        QCOMPARE(user->name(), QStringLiteral("演示用户"));
        QCOMPARE(user->userType(), 4);
        QCOMPARE(user->deviceNumber(), m_service.demoDevice());
        QCOMPARE(user->address(), QStringLiteral("演示路1号"));
        QCOMPARE(user->bd(), QString());
    }
}

void TestReferenceService::registerThenLogIn()
{
    auto user = UserInformation::create();
    QString message;
    // The name carries '&', a space and '%' to check that they come back unchanged.
    QCOMPARE(user->userRegist(QStringLiteral("赵&六 %"), QStringLiteral("110101198001010011"),
                              hashOf(QStringLiteral("111111")), QStringLiteral("13700000000"), QString(),
                              QStringLiteral("上海"), QString(), message),
             1);
    // On success the message holds the new user number, which the object also takes as its own,
    // and the new account becomes current without a separate login.
    QVERIFY(message.toInt() > 0);
    QCOMPARE(user->userNumber(), message);
    QCOMPARE(user->name(), QStringLiteral("赵&六 %"));
    QCOMPARE(user->email(), QString());
    QCOMPARE(CurrentUser::get(), user);

    auto again = UserInformation::create();
    // Same ID card number as above with every other field different: the service refuses on that
    // number alone.
    QCOMPARE(again->userRegist(QStringLiteral("x"), QStringLiteral("110101198001010011"), hashOf(QStringLiteral("1")),
                               QStringLiteral("1"), QString(), QStringLiteral("c"), QString(), message),
             0);
    QCOMPARE(message, QStringLiteral("您的身份证号已经注册过"));
}

void TestReferenceService::modifyBindAndOwner()
{
    auto user = UserInformation::create();
    QString message;
    QCOMPARE(user->userRegist(QStringLiteral("孙七"), QStringLiteral("110101198001010022"),
                              hashOf(QStringLiteral("222222")), QStringLiteral("13600000000"), QString(),
                              QStringLiteral("广州"), QString(), message),
             1);
    const QString number = user->userNumber();
    // Passes the current values for everything but phone and e-mail, so only those two change;
    // userQuery then reloads the object from the service to show they were stored.
    QCOMPARE(user->userModify(number, user->name(), user->idCard(), QStringLiteral("13611111111"),
                              QStringLiteral("s@q.cn"), user->city(), user->address(), user->deviceNumber(), message),
             1);
    QCOMPARE(user->userQuery(number, message), 1);
    QCOMPARE(user->phone(), QStringLiteral("13611111111"));
    QCOMPARE(user->email(), QStringLiteral("s@q.cn"));

    // The demo recorder belongs to the demo account.
    QCOMPARE(user->equipmentBind(number, m_service.demoDevice(), message), 0);
    QCOMPARE(message, QStringLiteral("该设备已被绑定"));
    // Preset to a non-empty value so the queries below prove owner is overwritten, with the
    // owner's number or with an empty string for a device nobody holds.
    QString owner = QStringLiteral("x");
    QCOMPARE(user->equipmentQuery(m_service.demoDevice(), owner, message), 1);
    QCOMPARE(owner, m_service.demoUser());
    // A device name with '/' and '&' must round-trip through query and bind unchanged.
    QCOMPARE(user->equipmentQuery(QStringLiteral("MVR/new&1"), owner, message), 1);
    QCOMPARE(owner, QString());
    // Binding also updates the object's own device number.
    QCOMPARE(user->equipmentBind(number, QStringLiteral("MVR/new&1"), message), 1);
    QCOMPARE(user->deviceNumber(), QStringLiteral("MVR/new&1"));
    QCOMPARE(user->equipmentQuery(QStringLiteral("MVR/new&1"), owner, message), 1);
    QCOMPARE(owner, number);
    // Another account's number with this token is refused.
    QCOMPARE(user->userQuery(m_service.demoUser(), message), 0);
    QVERIFY(!message.isEmpty());
}

void TestReferenceService::passwordChange()
{
    auto user = UserInformation::create();
    QString message;
    QCOMPARE(user->userRegist(QStringLiteral("周八"), QStringLiteral("110101198001010033"),
                              hashOf(QStringLiteral("333333")), QStringLiteral("13500000000"), QString(),
                              QStringLiteral("深圳"), QString(), message),
             1);
    const QString number = user->userNumber();
    QCOMPARE(
        user->userUpdatePassword(number, hashOf(QStringLiteral("333333")), hashOf(QStringLiteral("444444")), message),
        1);
    QCOMPARE(user->passwordHash(), hashOf(QStringLiteral("444444")));
    // The held hash is now the new one, the service's too: an old-hash check on the service fails (en 1).
    auto stale = UserInformation::create();
    // A second object logs in with the new hash and keeps it; once the first object changes the
    // password again, that hash no longer matches on the service and the second object's change is
    // refused.
    QCOMPARE(stale->userLogin(number, hashOf(QStringLiteral("444444")), 0, 0, message), 1);
    QCOMPARE(
        user->userUpdatePassword(number, hashOf(QStringLiteral("444444")), hashOf(QStringLiteral("555555")), message),
        1);
    QCOMPARE(
        stale->userUpdatePassword(number, hashOf(QStringLiteral("444444")), hashOf(QStringLiteral("666666")), message),
        0);
    QCOMPARE(message, QStringLiteral("旧密码匹配错误"));
}

void TestReferenceService::listsAndReport()
{
    const std::shared_ptr<UserInformation> user = demoLogin();
    QVERIFY(user);
    int uc = 0;
    int dc = 0;
    int rc = 0;
    QString message;
    // The counts go into the three out-parameters; only the call's result is checked.
    QCOMPARE(user->taskQuery(uc, dc, rc, message), 1);

    QTemporaryDir root;
    // The root needs its trailing '/': the local paths checked below are this root followed
    // directly by the user number.
    DownloadQuery downloads(root.path() + QLatin1Char('/'));
    QCOMPARE(downloads.GetDownLoadQueryData(1), 1);
    // The demo account comes with five downloadable records, all on page 1.
    QCOMPARE(downloads.totalCount(), 5);
    QCOMPARE(downloads.rows().size(), size_t(5));
    QVERIFY(downloads.rows().front().size > 0);
    QVERIFY(downloads.rows().front().localPath.startsWith(root.path() + QLatin1Char('/') + m_service.demoUser()));

    ReportInfoList reports;
    // By the counts below, "01" selects reports not yet viewed, "10" viewed ones, and "00" none of
    // the demo account's five.
    reports.setStateFilter(QStringLiteral("01"));
    QCOMPARE(reports.GetExpertReportQueryData(1), 1);
    const int unviewed = reports.totalCount();
    QVERIFY(unviewed > 0);
    ReportInformation report = reports.records().front();
    QCOMPARE(report.reportState, 5);
    // Fetching the details also marks the report viewed on the service, as the next query shows.
    QCOMPARE(report.reportQuery(message), 1);
    QVERIFY(report.totalBeats.toInt() > 0);
    QVERIFY(report.averageHeartRate.toInt() > 40);
    QVERIFY(report.sdnn.contains(QLatin1Char('.')));
    QCOMPARE(report.deviceNumber, m_service.demoDevice());
    // Opening it made it viewed.
    QCOMPARE(reports.GetExpertReportQueryData(1), 1);
    QCOMPARE(reports.totalCount(), unviewed - 1);
    reports.setStateFilter(QStringLiteral("10"));
    QCOMPARE(reports.GetExpertReportQueryData(1), 1);
    // With 3 unviewed at first, opening one leaves 2 under "01" and 5 - 3 + 1 = 3 under "10".
    QCOMPARE(reports.totalCount(), 5 - unviewed + 1);
    reports.setStateFilter(QStringLiteral("00"));
    QCOMPARE(reports.GetExpertReportQueryData(1), 1);
    QCOMPARE(reports.totalCount(), 0);
}

void TestReferenceService::uploadRegistration()
{
    // The registration is made for the current login, whose bound device must match deviceNumber.
    const std::shared_ptr<UserInformation> user = demoLogin();
    QVERIFY(user);
    UploadRegistration registration;
    registration.deviceNumber = m_service.demoDevice();
    registration.fileName = QStringLiteral("20240301080000_01.rcd");
    registration.size = 720721;
    registration.startSeconds = 1709280000;
    registration.durationSeconds = 86400;
    registration.name = QStringLiteral("吴九");
    QString first;
    QString message;
    // On success the first out-parameter receives the service's identifier for this recording.
    QCOMPARE(registration.Register(first, message), 1);
    QVERIFY(!first.isEmpty());
    // Registered again (a resumed upload): the same identifier.
    QString second;
    QCOMPARE(registration.Register(second, message), 1);
    QCOMPARE(second, first);

    // Registering a new account makes it current, so the unchanged registration below is made for
    // an account with no bound device.
    auto unbound = UserInformation::create();
    QCOMPARE(unbound->userRegist(QStringLiteral("郑十"), QStringLiteral("110101198001010044"),
                                 hashOf(QStringLiteral("777777")), QStringLiteral("13400000000"), QString(),
                                 QStringLiteral("杭州"), QString(), message),
             1);
    QCOMPARE(registration.Register(second, message), 0);
    QCOMPARE(message, QStringLiteral("登录用户未绑定设备"));
}

void TestReferenceService::uploadMakesReportAndDownloadReturnsFile()
{
    const std::shared_ptr<UserInformation> user = demoLogin();
    QVERIFY(user);
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("20240401080000_01.rcd"));
    // Written to a file under the registered name and sent from it; the same bytes are what the
    // download must give back.
    const QByteArray bytes = RecordingFiles::recording(720720 + 4321);
    QFile file(original);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    UploadRegistration registration;
    registration.deviceNumber = m_service.demoDevice();
    registration.fileName = QStringLiteral("20240401080000_01.rcd");
    registration.size = bytes.size();
    registration.startSeconds = 1711958400;
    registration.durationSeconds = 7200;
    QString dataId;
    QString message;
    QCOMPARE(registration.Register(dataId, message), 1);

    ReportInfoList reports;
    // Counted before the upload so the check after it sees exactly one new report under this
    // filter.
    reports.setStateFilter(QStringLiteral("11"));
    QCOMPARE(reports.GetExpertReportQueryData(1), 1);
    const int before = reports.totalCount();

    LoopbackTransfer transfer;
    // Upload and download are addressed the same way, by transfer port, current token, registered
    // identifier and expected size; only the local path differs.
    const auto job = [&](const QString& path) {
        return transfer.job(m_service.tcpPort(), ServiceToken::instance().value().toLatin1(), dataId.toLatin1(), path,
                            static_cast<std::int32_t>(bytes.size()));
    };
    TransferJob upload = job(original);
    QCOMPARE(runUploadConversation(upload), 1);
    QCOMPARE(reports.GetExpertReportQueryData(1), 1);
    QCOMPARE(reports.totalCount(), before + 1);

    const QString copy = dir.filePath(QStringLiteral("copy.rcd"));
    TransferJob download = job(copy);
    // Downloading the same identifier into a new file must return the uploaded bytes exactly.
    QCOMPARE(runDownloadConversation(download), 1);
    QFile back(copy);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), bytes);
}

void TestReferenceService::staleTokenIsRefused()
{
    // Replaces the token init cleared with one the service never issued, without logging in.
    ServiceToken::instance().replace(QStringLiteral("0123456789abcdef"));
    auto user = UserInformation::create();
    QString message;
    QCOMPARE(user->userQuery(QString(), message), 0);
    QCOMPARE(message, QStringLiteral("token invalid"));
}

void TestReferenceService::stoppedServiceIsTransportFailure()
{
    const std::shared_ptr<UserInformation> user = demoLogin();
    QVERIFY(user);
    // Stops the service the whole class shares; this slot runs last, so no later test needs it.
    m_service.stop();
    QString message;
    QCOMPARE(user->userQuery(m_service.demoUser(), message), 0);
    // Nobody listens any more: the service is out of reach, at the address and port it had.
    QCOMPARE(message, UiText::filled(4091, QStringLiteral("127.0.0.1:%1").arg(m_service.httpPort())));
    // A failed query leaves the details loaded at login in place.
    QCOMPARE(user->name(), QStringLiteral("演示用户"));
}

QTEST_GUILESS_MAIN(TestReferenceService)
#include "test_referenceservice.moc"
