#include "core/data/datafileinfolist.h"
#include "core/db/dbcontrol.h"
#include "core/transfer/downloadconversation.h"
#include "support/clirun.h"
#include "support/hostiletransfer.h"
#include "support/recordingfiles.h"
#include "support/referenceservice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// movira-cli upload and download against the reference service, with the catalogue they leave.
class TestCliTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void usageErrors_data();
    void usageErrors();
    void uploadOneThenDownloadIt();
    void uploadAllPending();
    void downloadFromALyingPeerFails_data();
    void downloadFromALyingPeerFails();
    void rowLeftUploadingIsPending();
    void dropsAreRetried();
    void retryTimeRunsOut();
    void killedRunsAreResumed();

private:
    // The service's transfer endpoint for the next commands.
    void useTransferPort(int port);
    int run(const QStringList& args, const QByteArray& input = {}, QByteArray* out = nullptr,
            QByteArray* err = nullptr);
    // A recording in the store with a catalogue row in status 0; its SHA-256.
    QByteArray addRecording(const QString& fileName, qint64 size);
    // Makes an uploaded recording "not on this PC" (neither the file nor its row); its data identifier
    // in the remote list, empty when a step failed.
    QString forgetLocally(const QString& fileName);
    // The row's status, -1 when there is none.
    int status(const QString& fileName);
    QString storePath(const QString& fileName) const;
    // Sets the row's status directly, as a program that died in the middle of its work leaves it.
    void setStatus(const QString& fileName, int status);
    // Restarts the service (same storage, accounts and tokens) with the given failure switches.
    void restartService(const QStringList& switches);
    // The fields of every row of the service's list, all pages of it; empty when a page failed.
    QList<QList<QByteArray>> remoteRows();
    // How often each recording appears in the service's list, by file name.
    QMap<QString, int> listedOnService();
    // The bytes the service assembled for the recording equal the local file's.
    bool arrivedWhole(const QString& fileName);

    ReferenceService m_service;
    QTemporaryDir m_programDir;
    QString m_listedDataId; // the recording that the lying transfer peers serve
};

void TestCliTransfer::initTestCase()
{
    REQUIRE_REFERENCE_SERVICE(m_service, true);
    useTransferPort(m_service.tcpPort());
    QCOMPARE(
        run({QStringLiteral("login"), m_service.demoUser(), QStringLiteral("--remember"), QStringLiteral("--auto")},
            m_service.demoPassword().toUtf8() + '\n'),
        0);
}

void TestCliTransfer::init()
{
    useTransferPort(m_service.tcpPort());
}

void TestCliTransfer::useTransferPort(int port)
{
    QFile ini(QDir(m_programDir.path()).filePath(QStringLiteral("MOVIRA.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=127.0.0.1\napiport=%1\ntcpport=%2\n")
                  .arg(m_service.httpPort())
                  .arg(port)
                  .toUtf8());
}

int TestCliTransfer::run(const QStringList& args, const QByteArray& input, QByteArray* out, QByteArray* err)
{
    return runCli(QStringLiteral(MOVIRA_CLI_PATH), m_programDir.path(), args, input, out, err);
}

QString TestCliTransfer::storePath(const QString& fileName) const
{
    return QDir(m_programDir.path())
        .filePath(m_service.demoUser() + QLatin1Char('/') + m_service.demoDevice() + QLatin1Char('/') + fileName);
}

QByteArray TestCliTransfer::addRecording(const QString& fileName, qint64 size)
{
    const QString path = storePath(fileName);
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray bytes = RecordingFiles::recording(size, int(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size) {
        return {};
    }
    DbControl::DBInit(QDir(m_programDir.path()).filePath(QStringLiteral("movira.db")));
    DataFileInformation record;
    record.m_fileName = fileName;
    record.m_deviceNumber = m_service.demoDevice();
    record.m_size = size;
    record.m_startTime = QStringLiteral("2024-06-01 08:00:00");
    record.m_duration = 3600;
    record.m_localPath = path;
    const bool added = record.InsertFileInfo(m_service.demoUser()) == 1
                       && record.UpDateLoadStatus(0, QString(), m_service.demoUser()) == 1;
    DbControl::DBDeInit();
    return added ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) : QByteArray();
}

int TestCliTransfer::status(const QString& fileName)
{
    DbControl::DBInit(QDir(m_programDir.path()).filePath(QStringLiteral("movira.db")));
    DataFileInfoList list(QString{});
    list.m_userNumber = m_service.demoUser();
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, DataFileInfoList::StatusFilter::All);
    int found = -1;
    const int pages = list.GetUpLoadQueryPage();
    for (int page = 1; page <= pages && list.GetUpLoadQueryData(page); ++page) {
        for (const DataFileInformation& record : list.m_records) {
            if (record.m_fileName == fileName) {
                found = record.m_status;
            }
        }
    }
    DbControl::DBDeInit();
    return found;
}

QString TestCliTransfer::forgetLocally(const QString& fileName)
{
    if (!QFile::remove(storePath(fileName))) {
        return {};
    }
    DbControl::DBInit(QDir(m_programDir.path()).filePath(QStringLiteral("movira.db")));
    DataFileInformation gone;
    gone.m_fileName = fileName;
    gone.m_deviceNumber = m_service.demoDevice();
    const bool forgotten = gone.CheckLocalValid(m_service.demoUser()) == 0;
    DbControl::DBDeInit();
    if (!forgotten) {
        return {};
    }
    QString dataId;
    for (const QList<QByteArray>& fields : remoteRows()) {
        if (fields.value(1) == fileName.toUtf8()) {
            dataId = QString::fromUtf8(fields.first());
        }
    }
    return dataId;
}

void TestCliTransfer::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("upload without a device") << QStringList{QStringLiteral("upload"), QStringLiteral("a.rcd")};
    QTest::newRow("upload of nothing") << QStringList{QStringLiteral("upload")};
    QTest::newRow("pending and a file") << QStringList{QStringLiteral("upload"), QStringLiteral("--all-pending"),
                                                       QStringLiteral("a.rcd")};
    QTest::newRow("download without DS") << QStringList{QStringLiteral("download")};
}

void TestCliTransfer::usageErrors()
{
    QFETCH(QStringList, args);
    QCOMPARE(run(args), 2);
}

void TestCliTransfer::uploadOneThenDownloadIt()
{
    const QString name = QStringLiteral("20240601080000_01.rcd");
    const QByteArray sha = addRecording(name, 2 * 720720 + 11);
    QVERIFY(!sha.isEmpty());
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({QStringLiteral("upload"), name, QStringLiteral("--device"), m_service.demoDevice(),
                  QStringLiteral("--subject-name"), QStringLiteral("吴九")},
                 {}, &out, &err),
             0);
    QCOMPARE(out, (name + QStringLiteral("\tfinished\n")).toUtf8());
    QVERIFY(err.contains("49%\n") && err.contains("99%\n") && err.contains("100%\n"));
    QCOMPARE(status(name), 2);

    // On another PC: neither the file nor its row.
    const QString dataId = forgetLocally(name);
    QVERIFY(!dataId.isEmpty());
    QCOMPARE(run({QStringLiteral("download"), dataId}, {}, &out, &err), 0);
    QCOMPARE(out, (storePath(name) + QStringLiteral("\tfinished\n")).toUtf8());
    QFile copy(storePath(name));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha256), sha);
    QCOMPARE(status(name), 5);
    QCOMPARE(run({QStringLiteral("download"), dataId}, {}, &out, &err), 1);
    QVERIFY(err.contains("本地计算机已经存在"));
}

void TestCliTransfer::uploadAllPending()
{
    const QStringList names{QStringLiteral("20240602080000_01.rcd"), QStringLiteral("20240602120000_01.rcd")};
    for (const QString& name : names) {
        QVERIFY(!addRecording(name, 1000 + name.size()).isEmpty());
    }
    QByteArray out;
    QCOMPARE(run({QStringLiteral("upload"), QStringLiteral("--all-pending")}, {}, &out), 0);
    for (const QString& name : names) {
        QVERIFY(out.contains((name + QStringLiteral("\tfinished\n")).toUtf8()));
        QCOMPARE(status(name), 2);
    }
    // Nothing is left pending: a second run uploads nothing.
    QCOMPARE(run({QStringLiteral("upload"), QStringLiteral("--all-pending")}, {}, &out), 0);
    QCOMPARE(out, QByteArray());
}

void TestCliTransfer::downloadFromALyingPeerFails_data()
{
    HostileTransfer::addRows();
}

// The service lists the recording; its transfer endpoint lies. The command ends at once with the
// reason, and neither a file under the recording's name nor a catalogue row is left.
void TestCliTransfer::downloadFromALyingPeerFails()
{
    QFETCH(QByteArray, served);
    QFETCH(qint32, announced);
    QFETCH(HostileTransfer::Lie, lie);
    QFETCH(QByteArray, rawReply);
    QFETCH(TransportFailure, failure);
    QFETCH(int, requests);
    const QString name = QStringLiteral("20240603080000_01.rcd");
    // Listed once, for every row.
    if (m_listedDataId.isEmpty()) {
        QVERIFY(!addRecording(name, HostileTransfer::ListedSize).isEmpty());
        QCOMPARE(run({QStringLiteral("upload"), name, QStringLiteral("--device"), m_service.demoDevice()}), 0);
        m_listedDataId = forgetLocally(name);
        QVERIFY(!m_listedDataId.isEmpty());
    }
    const QString dataId = m_listedDataId;

    // Each lie from the start: what an earlier one left is not resumed.
    QFile::remove(downloadPartPath(storePath(name)));
    FakeTransferPeer peer(HostileTransfer::script(served, announced, lie, rawReply));
    useTransferPort(peer.port());
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({QStringLiteral("download"), dataId}, {}, &out, &err), 1);
    QCOMPARE(out, (storePath(name) + QStringLiteral("\tfailed\n")).toUtf8());
    QVERIFY2(err.contains(TransportFailureText(failure, QStringLiteral("127.0.0.1"), peer.port()).toUtf8()),
             err.constData());
    QCOMPARE(peer.requests().size(), requests);
    QVERIFY(!QFile::exists(storePath(name)));
    QCOMPARE(status(name), -1);
}

void TestCliTransfer::setStatus(const QString& fileName, int status)
{
    DbControl::DBInit(QDir(m_programDir.path()).filePath(QStringLiteral("movira.db")));
    DataFileInformation record;
    record.m_fileName = fileName;
    record.m_deviceNumber = m_service.demoDevice();
    QCOMPARE(record.UpDateLoadStatus(status, QString(), m_service.demoUser()), 1);
    DbControl::DBDeInit();
}

void TestCliTransfer::restartService(const QStringList& switches)
{
    m_service.stop();
    QVERIFY2(m_service.start(false, switches), qPrintable(m_service.error()));
    useTransferPort(m_service.tcpPort());
}

QList<QList<QByteArray>> TestCliTransfer::remoteRows()
{
    // The list comes in pages of a few rows, newest recording first: the recordings of these tests
    // are older than the service's demo ones and end up on later pages.
    QList<QList<QByteArray>> rows;
    static const QRegularExpression pageLine(QStringLiteral("page (\\d+) of (\\d+)"));
    for (int page = 1;; ++page) {
        QByteArray out;
        QByteArray err;
        if (run({QStringLiteral("remote"), QStringLiteral("list"), QStringLiteral("--page"), QString::number(page)}, {},
                &out, &err)
            != 0) {
            return {};
        }
        for (const QByteArray& line : out.split('\n')) {
            if (!line.isEmpty()) {
                rows.append(line.split('\t'));
            }
        }
        const QRegularExpressionMatch match = pageLine.match(QString::fromUtf8(err));
        if (!match.hasMatch() || page >= match.captured(2).toInt()) {
            return rows;
        }
    }
}

QMap<QString, int> TestCliTransfer::listedOnService()
{
    QMap<QString, int> listed;
    for (const QList<QByteArray>& fields : remoteRows()) {
        ++listed[QString::fromUtf8(fields.value(1))];
    }
    return listed;
}

bool TestCliTransfer::arrivedWhole(const QString& fileName)
{
    for (const QList<QByteArray>& fields : remoteRows()) {
        if (fields.value(1) == fileName.toUtf8()) {
            QFile assembled(m_service.dataDir() + QStringLiteral("/recordings/recording-")
                            + QString::fromLatin1(fields.first().toHex()) + QStringLiteral(".rcd"));
            QFile local(storePath(fileName));
            return assembled.open(QIODevice::ReadOnly) && local.open(QIODevice::ReadOnly)
                   && assembled.readAll() == local.readAll();
        }
    }
    return false;
}

// A run killed during an upload left the row "上传中": the next run takes it up again.
void TestCliTransfer::rowLeftUploadingIsPending()
{
    const QString name = QStringLiteral("20240604080000_01.rcd");
    QVERIFY(!addRecording(name, 720720 + 3).isEmpty());
    setStatus(name, 1);
    QByteArray out;
    QCOMPARE(run({QStringLiteral("upload"), QStringLiteral("--all-pending")}, {}, &out), 0);
    QVERIFY2(out.contains((name + QStringLiteral("\tfinished\n")).toUtf8()), out.constData());
    QCOMPARE(status(name), 2);
    QVERIFY(arrivedWhole(name));
}

// Every connection drops at its third chunk: the command tries again after a wait, says so, and the
// recording arrives whole.
void TestCliTransfer::dropsAreRetried()
{
    restartService({QStringLiteral("--drop-every-connection-at-chunk"), QStringLiteral("3")});
    const QString name = QStringLiteral("20240605080000_01.rcd");
    QVERIFY(!addRecording(name, 3 * 720720 + 9).isEmpty());
    QByteArray out;
    QByteArray err;
    const int exit =
        run({QStringLiteral("upload"), name, QStringLiteral("--device"), m_service.demoDevice()}, {}, &out, &err);
    restartService({});
    QCOMPARE(exit, 0);
    QCOMPARE(out, (name + QStringLiteral("\tfinished\n")).toUtf8());
    QVERIFY2(err.contains(QStringLiteral("后重试").toUtf8()), err.constData());
    QCOMPARE(status(name), 2);
    QVERIFY(arrivedWhole(name));
}

// With the service out of reach the command gives up when its retry time is over, with the reason.
void TestCliTransfer::retryTimeRunsOut()
{
    const QString name = QStringLiteral("20240606080000_01.rcd");
    QVERIFY(!addRecording(name, 5000).isEmpty());
    useTransferPort(1);
    QByteArray out;
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run({QStringLiteral("upload"), name, QStringLiteral("--device"), m_service.demoDevice(),
                  QStringLiteral("--retry-for"), QStringLiteral("3")},
                 {}, &out, &err),
             1);
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY2(err.contains("127.0.0.1:1"), err.constData());
    QCOMPARE(status(name), 0);
    QCOMPARE(run({QStringLiteral("upload"), QStringLiteral("--all-pending"), QStringLiteral("--retry-for"),
                  QStringLiteral("soon")}),
             2);
}

// The command killed at random moments of its uploads, then run again: each recording arrives once and
// whole, and no row stays "上传中".
void TestCliTransfer::killedRunsAreResumed()
{
    restartService({QStringLiteral("--delay-ms"), QStringLiteral("100")});
    const QStringList names{QStringLiteral("20240607080000_01.rcd"), QStringLiteral("20240607090000_01.rcd"),
                            QStringLiteral("20240607100000_01.rcd")};
    for (const QString& name : names) {
        QVERIFY(!addRecording(name, 3 * 720720 + name.size()).isEmpty());
    }
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill seed %u", seed);
    QRandomGenerator random(seed);
    for (int trial = 0; trial < 4; ++trial) {
        QProcess cli;
        cli.start(QStringLiteral(MOVIRA_CLI_PATH), {QStringLiteral("--program-dir"), m_programDir.path(),
                                                    QStringLiteral("upload"), QStringLiteral("--all-pending")});
        QVERIFY(cli.waitForStarted());
        QTest::qWait(int(random.bounded(300, 1500)));
        cli.kill();
        cli.waitForFinished();
    }
    QByteArray out;
    const int exit = run({QStringLiteral("upload"), QStringLiteral("--all-pending")}, {}, &out);
    restartService({});
    QCOMPARE(exit, 0);
    const QMap<QString, int> listed = listedOnService();
    for (const QString& name : names) {
        QCOMPARE(status(name), 2);
        QCOMPARE(listed.value(name), 1);
        QVERIFY(arrivedWhole(name));
    }
}

QTEST_GUILESS_MAIN(TestCliTransfer)
#include "test_clitransfer.moc"
