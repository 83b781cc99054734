#include "core/recording/datahead.h"
#include "support/clirun.h"
#include "support/referenceservice.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// The demo account's recordings, downloaded with movira-cli as the download page does it: every one
// the remote list shows arrives whole, with the size the list announced, as a recording that starts
// when the list says, and the same bytes on another PC.
class TestCliDemoDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyListedRecordingDownloadsTheSameTwice();

private:
    struct Listed
    {
        QString dataId;
        QString fileName;
        qint64 size = 0;
        QString startTime;
        qint64 duration = 0;
    };

    // A program folder pointed at the service, with the demo user logged in for later commands.
    std::unique_ptr<QTemporaryDir> newProgramDir();
    int run(const QString& programDir, const QStringList& args, const QByteArray& input = {}, QByteArray* out = nullptr,
            QByteArray* err = nullptr);
    QList<Listed> remoteList(const QString& programDir);
    // SHA-256 of each listed recording downloaded into programDir, by data identifier.
    QHash<QString, QByteArray> downloadAll(const QString& programDir, const QList<Listed>& listed);

    ReferenceService m_service;
};

void TestCliDemoDownload::initTestCase()
{
    REQUIRE_REFERENCE_SERVICE(m_service, true);
}

std::unique_ptr<QTemporaryDir> TestCliDemoDownload::newProgramDir()
{
    auto dir = std::make_unique<QTemporaryDir>();
    QFile ini(QDir(dir->path()).filePath(QStringLiteral("MOVIRA.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        return nullptr;
    }
    ini.write(QStringLiteral("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=127.0.0.1\napiport=%1\ntcpport=%2\n")
                  .arg(m_service.httpPort())
                  .arg(m_service.tcpPort())
                  .toUtf8());
    ini.close();
    const int login =
        run(dir->path(),
            {QStringLiteral("login"), m_service.demoUser(), QStringLiteral("--remember"), QStringLiteral("--auto")},
            m_service.demoPassword().toUtf8() + '\n');
    return login == 0 ? std::move(dir) : nullptr;
}

int TestCliDemoDownload::run(const QString& programDir, const QStringList& args, const QByteArray& input,
                             QByteArray* out, QByteArray* err)
{
    // A day-long recording is made by the service on its first download.
    return runCli(QStringLiteral(MOVIRA_CLI_PATH), programDir, args, input, out, err, 180000);
}

QList<TestCliDemoDownload::Listed> TestCliDemoDownload::remoteList(const QString& programDir)
{
    QByteArray out;
    if (run(programDir, {QStringLiteral("remote"), QStringLiteral("list"), QStringLiteral("--json")}, {}, &out) != 0) {
        return {};
    }
    QList<Listed> listed;
    for (const QJsonValue& value : QJsonDocument::fromJson(out).array()) {
        const QJsonObject row = value.toObject();
        listed.append({row.value(QStringLiteral("ds")).toString(), row.value(QStringLiteral("dn")).toString(),
                       row.value(QStringLiteral("das")).toString().toLongLong(),
                       row.value(QStringLiteral("dst")).toString(),
                       row.value(QStringLiteral("dct")).toString().toLongLong()});
    }
    return listed;
}

QHash<QString, QByteArray> TestCliDemoDownload::downloadAll(const QString& programDir, const QList<Listed>& listed)
{
    QHash<QString, QByteArray> hashes;
    for (const Listed& recording : listed) {
        QByteArray out;
        QByteArray err;
        const int exit = run(programDir, {QStringLiteral("download"), recording.dataId}, {}, &out, &err);
        if (exit != 0) {
            qWarning().noquote() << recording.fileName << "exit" << exit << err;
            return {};
        }
        const QString path = QString::fromUtf8(out).section(QLatin1Char('\t'), 0, 0);
        QFile file(path);
        if (!path.startsWith(programDir) || !file.open(QIODevice::ReadOnly) || file.size() != recording.size) {
            qWarning().noquote() << recording.fileName << "at" << path << "has" << file.size() << "bytes, listed"
                                 << recording.size;
            return {};
        }
        // A recording that starts when the list says and lasts as long as it says.
        const DATA_HEAD head = DATA_HEAD::fromBytes(file.read(DATA_HEAD::Size));
        const QDateTime start = QDateTime::fromString(recording.startTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (head.startTime() != start.toSecsSinceEpoch() || head.durationForSize(file.size()) != recording.duration) {
            qWarning().noquote() << recording.fileName << "starts at" << head.startTime() << "and lasts"
                                 << head.durationForSize(file.size()) << "s; listed" << recording.startTime
                                 << recording.duration;
            return {};
        }
        QCryptographicHash sha(QCryptographicHash::Sha256);
        file.seek(0);
        sha.addData(&file);
        hashes.insert(recording.dataId, sha.result());
    }
    return hashes;
}

void TestCliDemoDownload::everyListedRecordingDownloadsTheSameTwice()
{
    const std::unique_ptr<QTemporaryDir> first = newProgramDir();
    QVERIFY(first);
    const QList<Listed> listed = remoteList(first->path());
    QCOMPARE(listed.size(), 5);
    const QHash<QString, QByteArray> once = downloadAll(first->path(), listed);
    QCOMPARE(once.size(), listed.size());

    // Another PC: the service serves what it made the first time, and would make the same again.
    const std::unique_ptr<QTemporaryDir> second = newProgramDir();
    QVERIFY(second);
    QCOMPARE(downloadAll(second->path(), listed), once);
    // Made anew once the service has lost what it made: the same bytes (the shortest one, to keep the
    // test short).
    QDir(QDir(m_service.dataDir()).filePath(QStringLiteral("demo"))).removeRecursively();
    const std::unique_ptr<QTemporaryDir> third = newProgramDir();
    QVERIFY(third);
    const Listed shortest = *std::min_element(listed.begin(), listed.end(),
                                              [](const Listed& a, const Listed& b) { return a.size < b.size; });
    const QHash<QString, QByteArray> again = downloadAll(third->path(), {shortest});
    QCOMPARE(again.value(shortest.dataId), once.value(shortest.dataId));
    QVERIFY(!again.value(shortest.dataId).isEmpty());
}

QTEST_GUILESS_MAIN(TestCliDemoDownload)
#include "test_clidemodownload.moc"
