/*
 * Tests the client side of the remote service's report list, data download list and single-report
 * details. FakeHttpServer answers each request with the next queued body, in queue order, and
 * records the request targets, and pointServiceClientAt sends the service client to it.
 * ReportInfoList and DownloadQuery build paged list queries and parse their rows, and
 * ReportInformation fetches and formats one report. The service token and the logged-in user are
 * shared singletons that init resets before each test. The tests check the exact query strings,
 * paging, the parsing of lax and strict fields, and that a refused or malformed reply fails
 * without changing state that was already held.
 */
#include "core/data/currentuser.h"
#include "core/data/downloadquery.h"
#include "core/data/reportinfolist.h"
#include "core/service/serviceconfig.h"
#include "core/service/servicetoken.h"
#include "support/fakehttpserver.h"
#include "support/servicetarget.h"

#include <QTemporaryDir>
#include <QTest>

#include <ctime>

class TestRemoteLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void reportListRequest_data();
    void reportListRequest();
    void downloadListRequest();
    void pageCount_data();
    void pageCount();
    void reportListRows();
    void downloadRowsAndPaths();
    void badListReplies_data();
    void badListReplies();
    void reportDetails();
    void reportDetailsFailures_data();
    void reportDetailsFailures();
    void emptyDetailsList();
    void variabilityText_data();
    void variabilityText();
};

void TestRemoteLists::initTestCase()
{
    // Filter times go out as local time; the expected strings below are written for UTC.
    qputenv("TZ", "UTC");
    // tzset makes the C library read the TZ value just set, so local-time formatting in this
    // process uses UTC.
    tzset();
}

void TestRemoteLists::init()
{
    // Every expected target carries this token as tk=T1.
    ServiceToken::instance().replace(QStringLiteral("T1"));
    // Drops any logged-in user, such as the one downloadRowsAndPaths creates, so no user carries
    // over between tests.
    CurrentUser::release();
}

// pg is zero-based: page 1 is sent as 0 and page 0 as -1, and once the page count is known a
// larger page is clamped to the last one; ppg is always 14.
void TestRemoteLists::reportListRequest_data()
{
    QTest::addColumn<int>("knownPages");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<QString>("target");
    // Filters left unset add no un or st parameter.
    QTest::newRow("page 1, no filters") << 0 << 1 << QString() << qint64(0)
                                        << QStringLiteral("/api/reportlistquery?tk=T1&rs=11&pg=0&ppg=14&srt=&od=");
    QTest::newRow("page 3 of 2 asks the last")
        << 2 << 3 << QString() << qint64(0) << QStringLiteral("/api/reportlistquery?tk=T1&rs=11&pg=1&ppg=14&srt=&od=");
    QTest::newRow("page 3 before the count is known")
        << 0 << 3 << QString() << qint64(0) << QStringLiteral("/api/reportlistquery?tk=T1&rs=11&pg=2&ppg=14&srt=&od=");
    QTest::newRow("page 0 sends -1") << 0 << 0 << QString() << qint64(0)
                                     << QStringLiteral("/api/reportlistquery?tk=T1&rs=11&pg=-1&ppg=14&srt=&od=");
    // The name is sent as percent-encoded UTF-8, with the space as %20 and the & as %26, and the
    // start time as yyyyMMddhhmmss in local time, here UTC.
    QTest::newRow("name escaped, from time") << 0 << 1 << QStringLiteral("王 五&") << qint64(1704067200)
                                             << QStringLiteral("/api/reportlistquery?tk=T1&un=%E7%8E%8B%20%E4%BA%94%26"
                                                               "&rs=11&st=20240101000000&pg=0&ppg=14&srt=&od=");
}

void TestRemoteLists::reportListRequest()
{
    QFETCH(int, knownPages);
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(qint64, from);
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    ReportInfoList list;
    // A first reply with cu = pages × 14, for example 28 for 2 pages, lets updatePageCount learn
    // the count before the checked request.
    if (knownPages > 0) {
        server.pushJson(QStringLiteral(R"({"en":0,"cu":"%1","vl":[]})").arg(knownPages * 14).toUtf8());
        QCOMPARE(list.GetExpertReportQueryData(1), 1);
        list.updatePageCount();
    }
    // The checked request takes this later reply; the last recorded target is the one compared.
    server.pushJson(R"({"en":0,"cu":"0","vl":[]})");
    list.setStateFilter(QStringLiteral("11"));
    list.setNameFilter(name);
    list.setTimes(from, 0);
    QCOMPARE(list.GetExpertReportQueryData(page), 1);
    QTEST(server.targets().last(), "target");
}

void TestRemoteLists::downloadListRequest()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(R"({"en":0,"cu":"0","vl":[]})");
    DownloadQuery query(QStringLiteral("/nonexistent/"));
    // With both times set, the download query carries st and et.
    query.setTimes(1704067200, 1704153600);
    QCOMPARE(query.GetDownLoadQueryData(1), 1);
    // value(0) gives an empty string when no request arrived, so that case fails the comparison
    // instead of indexing out of range.
    QCOMPARE(server.targets().value(0),
             QStringLiteral("/api/datalistquery?tk=T1&st=20240101000000&et=20240102000000&pg=0&ppg=14&srt=&od="));
}

// The page count is cu divided by 14, rounded up: 28 gives 2 and 29 gives 3.
void TestRemoteLists::pageCount_data()
{
    QTest::addColumn<QString>("cu");
    QTest::addColumn<int>("pages");
    QTest::newRow("28") << QStringLiteral("28") << 2;
    QTest::newRow("29") << QStringLiteral("29") << 3;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    // Only cu's leading digits are read, so "15rows" is read as 15, which gives 2 pages.
    QTest::newRow("leading digits") << QStringLiteral("15rows") << 2;
}

void TestRemoteLists::pageCount()
{
    QFETCH(QString, cu);
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(QStringLiteral(R"({"en":0,"cu":"%1","vl":[]})").arg(cu).toUtf8());
    ReportInfoList list;
    QCOMPARE(list.GetExpertReportQueryData(1), 1);
    list.updatePageCount();
    QTEST(list.pageCount(), "pages");
}

void TestRemoteLists::reportListRows()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(R"({"en":0,"cu":"2","vl":[
        {"ds":"A1","rs":5,"dn":"a.rcd","dst":"2024-01-01 09:00:00","dct":"3600","dlt":"u1","rt":"r1","un":"甲"},
        {"ds":"A2","rs":6.9,"dn":"b.rcd","dst":"s2","dct":"72s","dlt":"u2","rt":"r2","un":null}]})");
    ReportInfoList list;
    QCOMPARE(list.GetExpertReportQueryData(1), 1);
    QCOMPARE(list.records().size(), size_t(2));
    QCOMPARE(list.records().at(0).dataId, QStringLiteral("A1"));
    QCOMPARE(list.records().at(0).duration, 3600);
    QCOMPARE(list.records().at(0).name, QStringLiteral("甲"));
    // A fractional rs is truncated: 6.9 gives state 6.
    QCOMPARE(list.records().at(1).reportState, 6);
    // dct is read from its leading digits, so "72s" gives 72 seconds.
    QCOMPARE(list.records().at(1).duration, 72);
    // A null name becomes an empty string rather than failing the row.
    QCOMPARE(list.records().at(1).name, QString());
    QCOMPARE(list.totalCount(), 2);
}

void TestRemoteLists::downloadRowsAndPaths()
{
    QTemporaryDir root;
    auto user = UserInformation::create();
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    // userLogin takes two replies in turn, the token and then the user details, before the list
    // request.
    server.pushJson(R"({"en":0,"tk":"T1"})");
    server.pushJson(R"({"en":0,"un":"x","ut":4})");
    QString message;
    QCOMPARE(user->userLogin(QStringLiteral("10086"), QString(64, QLatin1Char('a')), 0, 0, message), 1);
    server.pushJson(R"({"en":0,"cu":"3","vl":[
        {"ds":"D1","dn":"20240101090000_01.rcd","das":1500000,"dst":"t","dct":"86400","dlt":"u","ec":"MVR1","en":"乙"},
        {"ds":"D2","dn":"../../evil","das":1,"dst":"t","dct":"1","dlt":"u","ec":"MVR1","en":""},
        {"ds":"D3","dn":"x.rcd","das":1,"dst":"t","dct":"1","dlt":"u","ec":"..","en":""}]})");
    DownloadQuery query(root.path() + QLatin1Char('/'));
    QCOMPARE(query.GetDownLoadQueryData(1), 1);
    QCOMPARE(query.rows().size(), size_t(3));
    const RemoteDataRow& first = query.rows().at(0);
    QCOMPARE(first.size, qint64(1500000));
    QCOMPARE(first.duration, 86400);
    QCOMPARE(first.personName, QStringLiteral("乙"));
    // Each local path is the root, then the logged-in user number, the recorder's ec and the file
    // name dn, and the folder is created while the rows are parsed.
    QCOMPARE(first.localPath, root.path() + QStringLiteral("/10086/MVR1/20240101090000_01.rcd"));
    QVERIFY(QDir(root.path() + QStringLiteral("/10086/MVR1")).exists());
    // A file name or recorder containing .. that would lead out of the user's folder gets an empty
    // local path, while the row itself stays in the list.
    QCOMPARE(query.rows().at(1).localPath, QString());
    QCOMPARE(query.rows().at(2).localPath, QString());
}

// Each row's body is wrong in one way: a non-zero en, cu missing or not a string, a missing dct,
// rs or ds of the wrong type, vl not an array, a non-object element, or a body that is not JSON.
void TestRemoteLists::badListReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("refused") << QByteArray(R"({"en":3,"msg":"no"})");
    QTest::newRow("cu missing") << QByteArray(R"({"en":0,"vl":[]})");
    QTest::newRow("cu a number") << QByteArray(R"({"en":0,"cu":3,"vl":[]})");
    QTest::newRow("dct missing") << QByteArray(R"({"en":0,"cu":"1","vl":[{"ds":"A","rs":5}]})");
    QTest::newRow("rs a string") << QByteArray(R"({"en":0,"cu":"1","vl":[{"ds":"A","rs":"5","dct":"1"}]})");
    QTest::newRow("ds a number") << QByteArray(R"({"en":0,"cu":"1","vl":[{"ds":1,"rs":5,"dct":"1"}]})");
    QTest::newRow("vl an object") << QByteArray(R"({"en":0,"cu":"1","vl":{}})");
    QTest::newRow("element not an object") << QByteArray(R"({"en":0,"cu":"1","vl":[7]})");
    QTest::newRow("not json") << QByteArray("cu=1");
}

void TestRemoteLists::badListReplies()
{
    QFETCH(QByteArray, body);
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    // A good reply comes first, so the test can show which state the failed second request leaves
    // behind.
    server.pushJson(R"({"en":0,"cu":"20","vl":[{"ds":"A","rs":5,"dct":"1"}]})");
    server.pushJson(body);
    ReportInfoList list;
    QCOMPARE(list.GetExpertReportQueryData(1), 1);
    QCOMPARE(list.GetExpertReportQueryData(1), 0);
    // The failed reply clears the rows but keeps the total of 20 from the earlier reply.
    QVERIFY(list.records().empty());
    QCOMPARE(list.totalCount(), 20);
}

// The hotline comes from the service configuration, not from the reply.
void TestRemoteLists::reportDetails()
{
    ServiceConfig::Values values = ServiceConfig::instance().values();
    values.hotline = QStringLiteral("400-000-0000");
    ServiceConfig::instance().setValues(values);
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(R"({"en":0,"vl":[{"dn":"a.rcd","dst":"s","det":"e","dct":"86400","rt":"r","un":"丙","ag":45.7,
        "ug":3,"ph":"139","ec":"MVR1","eulc":"E1","hbc":101234,"hra":72,"hrm":130,"hrmi":48,"hrmit":"03:00:00",
        "lpc":true,"lpt":null,"hrv":12,"vpb":9,"vb":1,"vt":1,"vtc":0,"vc":1,"hrsv":30,"svpb":24,"svb":3,"svt":3,
        "svtc":0,"svc":0,"sd":4567,"sad":0,"sdi":100,"rms":-250,"p50":5,"hf":0,"lf":0,"vlf":0,"ea":"正常",
        "hg":null,"si":"eJw="}]})");
    ReportInformation report;
    report.dataId = QStringLiteral("D&1");
    QString message;
    QCOMPARE(report.reportQuery(message), 1);
    // dataId is percent-encoded in the query, so its & is sent as %26.
    QCOMPARE(server.targets().value(0), QStringLiteral("/api/reportquery?tk=T1&ds=D%261"));
    // The age is truncated to a whole number: 45.7 gives "45".
    QCOMPARE(report.age, QStringLiteral("45"));
    QCOMPARE(report.gender, QString());
    // hrmt is absent from the reply, which leaves the maximum rate time empty, while hrmit is
    // present and copied as it stands.
    QCOMPARE(report.maxHeartRateTime, QString());
    QCOMPARE(report.minHeartRateTime, QStringLiteral("03:00:00"));
    // lpc true is shown as "1".
    QCOMPARE(report.longPauses, QStringLiteral("1"));
    QCOMPARE(report.totalBeats, QStringLiteral("101234"));
    // sd, sad, sdi and rms go through variabilityText: 4567 gives "45.67", 0 gives "-", 100 gives
    // "1.00" and -250 gives "-2.50".
    QCOMPARE(report.sdnn, QStringLiteral("45.67"));
    QCOMPARE(report.sdann, QStringLiteral("-"));
    QCOMPARE(report.sdnnIndex, QStringLiteral("1.00"));
    QCOMPARE(report.rmssd, QStringLiteral("-2.50"));
    QCOMPARE(report.duration, 86400);
    // hg null leaves the guidance empty.
    QCOMPARE(report.guidance, QString());
    QCOMPARE(report.signature, QStringLiteral("eJw="));
    QCOMPARE(report.hotline, QStringLiteral("400-000-0000"));
}

// A refusal passes on the service's own msg; every other failure, including a non-200 status,
// broken JSON, a wrong field type, a missing dct or an overlong vl, gives the one fixed
// server-error text.
void TestRemoteLists::reportDetailsFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString serverError = QStringLiteral("远程服务器处理错误");
    QTest::newRow("refused") << 200 << QByteArray(R"({"en":1,"msg":"无此报告"})") << QStringLiteral("无此报告");
    QTest::newRow("status 404") << 404 << QByteArray() << serverError;
    QTest::newRow("not json") << 200 << QByteArray("{") << serverError;
    QTest::newRow("hbc a string") << 200 << QByteArray(R"({"en":0,"vl":[{"dct":"1","hbc":"7"}]})") << serverError;
    QTest::newRow("ea a number") << 200 << QByteArray(R"({"en":0,"vl":[{"dct":"1","ea":7}]})") << serverError;
    QTest::newRow("dct missing") << 200 << QByteArray(R"({"en":0,"vl":[{"hbc":7}]})") << serverError;
    // 20001 empty objects in vl are refused as a whole.
    QTest::newRow("huge array") << 200 << (QByteArray(R"({"en":0,"vl":[)") + QByteArray("{},").repeated(20000) + "{}]}")
                                << serverError;
}

void TestRemoteLists::reportDetailsFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(body, status);
    ReportInformation report;
    report.dataId = QStringLiteral("D1");
    // Set beforehand so that the last check shows a failed query leaves the report unchanged.
    report.totalBeats = QStringLiteral("earlier");
    QString message;
    QCOMPARE(report.reportQuery(message), 0);
    QTEST(message, "message");
    QCOMPARE(report.totalBeats, QStringLiteral("earlier"));
}

// An empty vl still succeeds: the fields are reset to their empty forms instead of keeping earlier
// values.
void TestRemoteLists::emptyDetailsList()
{
    ServiceConfig::Values values = ServiceConfig::instance().values();
    values.hotline = QStringLiteral("400");
    ServiceConfig::instance().setValues(values);
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(R"({"en":0,"vl":[]})");
    ReportInformation report;
    report.assessment = QStringLiteral("earlier");
    QString message;
    QCOMPARE(report.reportQuery(message), 1);
    QCOMPARE(report.assessment, QString());
    // With no report, the beat total reads "0" and the variability fields read "-", as for zero
    // values.
    QCOMPARE(report.totalBeats, QStringLiteral("0"));
    QCOMPARE(report.sdnn, QStringLiteral("-"));
    QCOMPARE(report.hotline, QStringLiteral("400"));
}

// The value is in hundredths and is shown with two decimals: 5 gives "0.05" and -120 gives
// "-1.20"; zero is shown as "-".
void TestRemoteLists::variabilityText_data()
{
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("-");
    QTest::newRow("4567") << 4567 << QStringLiteral("45.67");
    QTest::newRow("5") << 5 << QStringLiteral("0.05");
    QTest::newRow("negative") << -120 << QStringLiteral("-1.20");
}

void TestRemoteLists::variabilityText()
{
    QFETCH(int, hundredths);
    QTEST(ReportInformation::variabilityText(hundredths), "text");
}

QTEST_GUILESS_MAIN(TestRemoteLists)
#include "test_remotelists.moc"
