#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The main job without a window, as `scripts/run --headless` runs it: the reference service with its demo
// account, a demo recorder, login, import, the automatic upload, the report list, the report as PDF and
// the ECG of the uploaded recording as PNG.
class TestDemoJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headlessJobWritesReportAndEcg()
    {
        QTemporaryDir work;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVIRA_CLI"), QStringLiteral(MOVIRA_CLI_PATH));
        environment.insert(QStringLiteral("MOVIRA_SERVICE"), QStringLiteral(MOVIRA_SERVICE_PATH));
        environment.insert(QStringLiteral("MOVIRA_RECORDER_SIM"), QStringLiteral(MOVIRA_RECORDER_SIM_PATH));
        environment.insert(QStringLiteral("MOVIRA_SHARED_DIR"), QStringLiteral(MOVIRA_SHARED_DIR));
        QProcess job;
        job.setProcessEnvironment(environment);
        job.start(QStringLiteral("bash"),
                  {QStringLiteral(MOVIRA_SOURCE_DIR "/scripts/demo-headless"), work.filePath(QStringLiteral("demo"))});
        QVERIFY(job.waitForFinished(300000));
        const QString out = QString::fromUtf8(job.readAllStandardOutput());
        const QString err = QString::fromUtf8(job.readAllStandardError());
        QVERIFY2(job.exitStatus() == QProcess::NormalExit && job.exitCode() == 0, qPrintable(out + err));

        // The three-minute recording went up automatically, the short ones stayed local.
        const QStringList lines = out.split(QLatin1Char('\n'));
        QStringList uploaded;
        QStringList local;
        for (const QString& line : lines) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() == 6 && cells.at(0).endsWith(QLatin1String(".rcd"))) {
                (cells.at(4) == QStringLiteral("已上传") ? uploaded : local).append(cells.at(0));
                QCOMPARE(cells.at(5), QStringLiteral("演示受检者"));
            }
        }
        QCOMPARE(uploaded.size(), 1);
        QCOMPARE(local.size(), TestPaths::haveFixtures() ? 2 : 1);

        const qsizetype wrote = lines.indexOf(QStringLiteral("Wrote:"));
        QVERIFY2(wrote >= 0, qPrintable(out));
        const QString name = uploaded.first().chopped(4);
        const QString pdfPath = lines.value(wrote + 1).trimmed();
        const QString pngPath = lines.value(wrote + 2).trimmed();
        QVERIFY2(pdfPath.endsWith(QStringLiteral("/report-%1.pdf").arg(name)), qPrintable(out));
        QVERIFY2(pngPath.endsWith(QStringLiteral("/ecg-%1.png").arg(name)), qPrintable(out));

        // The summary page and at least one page of ECG strips painted from the uploaded recording.
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY2(bytes.count("/Type /Page") - bytes.count("/Type /Pages") >= 2, "the report has no strip page");
        // A PNG picture: the signature, then the IHDR chunk with the width and height (big-endian at 16, 20).
        QFile png(pngPath);
        QVERIFY(png.open(QIODevice::ReadOnly));
        const QByteArray picture = png.readAll();
        QVERIFY(picture.startsWith("\x89PNG\r\n\x1a\n") && picture.mid(12, 4) == "IHDR");
        QVERIFY(qFromBigEndian<quint32>(picture.constData() + 16) > 100);
        QVERIFY(qFromBigEndian<quint32>(picture.constData() + 20) > 100);
    }
};

QTEST_GUILESS_MAIN(TestDemoJob)
#include "test_demojob.moc"
