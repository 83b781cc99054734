/*
 * Runs the CLI as a child process against a reference service to check its report export. prepare
 * writes an INI that points at the service's ports, logs in as the demo user, and takes the first
 * report's identifier from the JSON listing; each test then exports a PDF or PNG pages into that
 * same program folder. The expected page count is one summary page plus the strip count read from
 * the head of the service's own strip file, and pdfinfo and pdftotext check the PDF from outside.
 * Usage errors start no service and must exit with 2.
 */
#include "support/referenceservice.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// movira-cli report pdf / report png against the reference service: the summary page and the strip
// pages the service made for the report.
class TestCliReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usageErrors_data();
    void usageErrors();
    void pdfHasSummaryAndStrips();
    void pngOnePerPage();
    void failedStripFetchKeepsTheSummary();

private:
    // A program folder logged in to a running service; the first report's identifier.
    QString prepare(ReferenceService& service, QTemporaryDir& programDir);
    // Stderr is read into err only when a buffer is passed; the process exit code is returned.
    int run(const QTemporaryDir& programDir, const QStringList& args, QByteArray* err = nullptr);
    static int pdfPages(const QString& path);
    // Returns -1 when the strip file is absent, cannot be opened, or is shorter than four bytes.
    static int stripCount(const ReferenceService& service, const QString& dataId);
};

int TestCliReport::run(const QTemporaryDir& programDir, const QStringList& args, QByteArray* err)
{
    QProcess cli;
    cli.start(QStringLiteral(MOVIRA_CLI_PATH), QStringList{QStringLiteral("--program-dir"), programDir.path()} + args);
    cli.closeWriteChannel();
    // Waits up to 60 seconds, longer than the QProcess default of 30, because exports fetch pages
    // from the service.
    cli.waitForFinished(60000);
    if (err) {
        *err = cli.readAllStandardError();
    }
    return cli.exitCode();
}

QString TestCliReport::prepare(ReferenceService& service, QTemporaryDir& programDir)
{
    // Writing the INI before any CLI call makes every later call in this folder use the loopback
    // address and the service's HTTP and TCP ports.
    QFile ini(QDir(programDir.path()).filePath(QStringLiteral("MOVIRA.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        return {};
    }
    ini.write(QStringLiteral("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=127.0.0.1\napiport=%1\ntcpport=%2\n")
                  .arg(service.httpPort())
                  .arg(service.tcpPort())
                  .toUtf8());
    ini.close();
    QProcess login;
    login.start(QStringLiteral(MOVIRA_CLI_PATH),
                {QStringLiteral("--program-dir"), programDir.path(), QStringLiteral("login"), service.demoUser(),
                 QStringLiteral("--remember"), QStringLiteral("--auto")});
    // The password goes in on stdin with a trailing newline, and closing the write channel ends
    // the input; the later list and report calls pass no credentials and rely on this remembered
    // login.
    login.write(service.demoPassword().toUtf8() + '\n');
    login.closeWriteChannel();
    login.waitForFinished(60000);
    QProcess list;
    list.start(QStringLiteral(MOVIRA_CLI_PATH),
               {QStringLiteral("--program-dir"), programDir.path(), QStringLiteral("reports"), QStringLiteral("list"),
                QStringLiteral("--json")});
    list.waitForFinished(60000);
    // Takes the ds field of the array's first element; any missing level yields an empty string,
    // which every caller rejects with QVERIFY.
    return QJsonDocument::fromJson(list.readAllStandardOutput())
        .array()
        .at(0)
        .toObject()
        .value(QLatin1String("ds"))
        .toString();
}

int TestCliReport::pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:"))) {
            // A line such as "Pages:  3" loses its six-character label and is trimmed, giving 3.
            return line.mid(6).trimmed().toInt();
        }
    }
    // -1 when pdfinfo printed no Pages line, so it can never match an expected count of at least
    // 1.
    return -1;
}

// The page count at the head of the report's strip file, as the service stores it.
int TestCliReport::stripCount(const ReferenceService& service, const QString& dataId)
{
    // Searches the whole service data tree for <dataId>.strip and uses the first match.
    QDirIterator it(service.dataDir(), {dataId + QStringLiteral(".strip")}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext()) {
        return -1;
    }
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray head = file.read(4);
    // The first four bytes are a little-endian 32-bit count: bytes 03 00 00 00 give 3.
    return head.size() == 4 ? qFromLittleEndian<qint32>(head.constData()) : -1;
}

void TestCliReport::usageErrors_data()
{
    // Each row gives the report command one argument too few or one too many; no service is
    // started for these.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("pdf without file") << QStringList{QStringLiteral("report"), QStringLiteral("pdf"),
                                                     QStringLiteral("DS")};
    QTest::newRow("png without prefix") << QStringList{QStringLiteral("report"), QStringLiteral("png"),
                                                       QStringLiteral("DS")};
    QTest::newRow("pdf with too much") << QStringList{QStringLiteral("report"), QStringLiteral("pdf"),
                                                      QStringLiteral("DS"), QStringLiteral("a.pdf"),
                                                      QStringLiteral("more")};
}

void TestCliReport::usageErrors()
{
    QFETCH(QStringList, args);
    QTemporaryDir programDir;
    QByteArray err;
    // 2 is the usage-error exit code, and the message must quote the report subcommand.
    QCOMPARE(run(programDir, args, &err), 2);
    QVERIFY(err.contains("report "));
}

void TestCliReport::pdfHasSummaryAndStrips()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QSKIP("pdfinfo (poppler-utils) is not installed; scripts/setup installs it");
    }
    ReferenceService service;
    REQUIRE_REFERENCE_SERVICE(service, true);
    QTemporaryDir programDir;
    const QString dataId = prepare(service, programDir);
    QVERIFY(!dataId.isEmpty());
    const int strips = stripCount(service, dataId);
    // A report without strips could not tell strip pages apart from the summary page.
    QVERIFY(strips > 0);
    const QString pdf = QDir(programDir.path()).filePath(QStringLiteral("report.pdf"));
    QByteArray err;
    QCOMPARE(run(programDir, {QStringLiteral("report"), QStringLiteral("pdf"), dataId, pdf}, &err), 0);
    // No "strip pages" warning may appear, unlike the failing-service case below.
    QVERIFY2(!err.contains("strip pages"), err.constData());
    // One summary page plus one page per strip: 4 strips give 5 pages.
    QCOMPARE(pdfPages(pdf), 1 + strips);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext with "-" prints to stdout, so the summary's Chinese headings must be embedded as
    // extractable text.
    for (const QString& expected : {QStringLiteral("数据文件名："), QStringLiteral("专家评估"),
                                    QStringLiteral("心率变异性分析"), QStringLiteral("(动态心电图报告)")}) {
        QVERIFY2(printed.contains(expected), qPrintable(expected));
    }
}

void TestCliReport::pngOnePerPage()
{
    ReferenceService service;
    REQUIRE_REFERENCE_SERVICE(service, true);
    QTemporaryDir programDir;
    const QString dataId = prepare(service, programDir);
    QVERIFY(!dataId.isEmpty());
    const int strips = stripCount(service, dataId);
    const QString prefix = QDir(programDir.path()).filePath(QStringLiteral("page"));
    QCOMPARE(run(programDir, {QStringLiteral("report"), QStringLiteral("png"), dataId, prefix}), 0);
    // Pages are numbered from 1, named prefix-1.png up to prefix-(1+strips).png.
    for (int page = 1; page <= 1 + strips; ++page) {
        QFile png(QStringLiteral("%1-%2.png").arg(prefix).arg(page));
        QVERIFY(png.open(QIODevice::ReadOnly));
        // The PNG signature, then the IHDR chunk: width and height, big-endian, at offsets 16 and 20.
        const QByteArray head = png.read(24);
        QCOMPARE(head.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
        // Every page, summary and strips alike, must be 794 by 1123 pixels.
        QCOMPARE(qFromBigEndian<quint32>(head.constData() + 16), 794u);
        QCOMPARE(qFromBigEndian<quint32>(head.constData() + 20), 1123u);
    }
    // No file past the last page: with 3 strips, page-5.png must not exist.
    QVERIFY(!QFile::exists(QStringLiteral("%1-%2.png").arg(prefix).arg(strips + 2)));
}

void TestCliReport::failedStripFetchKeepsTheSummary()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QSKIP("pdfinfo (poppler-utils) is not installed; scripts/setup installs it");
    }
    ReferenceService service;
    // Started directly with --fail-flag, under which this test expects the strip fetch to fail.
    QVERIFY2(service.start(true, {QStringLiteral("--fail-flag")}), qPrintable(service.error()));
    QTemporaryDir programDir;
    const QString dataId = prepare(service, programDir);
    QVERIFY(!dataId.isEmpty());
    const QString pdf = QDir(programDir.path()).filePath(QStringLiteral("report.pdf"));
    QByteArray err;
    // The export still exits with 0: the warning is printed exactly once and the PDF holds only
    // the summary page.
    QCOMPARE(run(programDir, {QStringLiteral("report"), QStringLiteral("pdf"), dataId, pdf}, &err), 0);
    QCOMPARE(err.count("strip pages"), 1);
    QCOMPARE(pdfPages(pdf), 1);
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "test_clireport.moc"
