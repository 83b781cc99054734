#include "core/recorder/recorderstate.h"
#include "platform/recordervolumes.h"
#include "support/recordingfiles.h"
#include "ui/main/recorderwatch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList events(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* event : list)
        result.append(QString::fromLatin1(event));
    return result;
}

} // namespace

// The main window's recorder watch over simulated volumes: which volume becomes the recorder root,
// when the arrival check runs, and what the drive scan finds.
class TestRecorderWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        RecorderState::instance().setRoot(QString());
        RecorderState::instance().setNumber(QString());
        m_checks = 0;
    }

    void arrivalAndRemoval_data()
    {
        // Events: "+a" volume a arrives, "-a" volume a goes. Expected: the root after all events (a
        // letter or empty) and how many arrival checks ran.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("checks");
        QTest::newRow("recorder arrives") << events({"+a"}) << QStringLiteral("a") << 1;
        QTest::newRow("recorder goes") << events({"+a", "-a"}) << QStringLiteral("") << 1;
        QTest::newRow("second volume ignored") << events({"+a", "+b"}) << QStringLiteral("a") << 1;
        QTest::newRow("second volume goes, recorder kept") << events({"+a", "+b", "-b"}) << QStringLiteral("a") << 1;
        QTest::newRow("after removal the next volume counts") << events({"+a", "-a", "+b"}) << QStringLiteral("b") << 2;
        QTest::newRow("other volume goes while none known") << events({"+a", "-a", "-b"}) << QStringLiteral("") << 1;
    }

    void arrivalAndRemoval()
    {
        QFETCH(QStringList, events);
        RecorderVolumeWatcher volumes;
        RecorderWatch watch(volumes, [this] { ++m_checks; });
        QTemporaryDir dir;
        
        for (const QString& event : events) {
            const QString path = dir.filePath(event.mid(1));
            QDir().mkpath(path);
            if (event.startsWith(QLatin1Char('+')))
                volumes.addSimulatedVolume(path);
            else if (!volumes.mountedVolumes().contains(path))
                watch.volumeRemoved(path); // a volume this watcher never saw
            else
                volumes.removeSimulatedVolume(path);
        }
        QFETCH(QString, root);
        QCOMPARE(RecorderState::instance().root(), root.isEmpty() ? QString() : dir.filePath(root));
        QTEST(m_checks, "checks");
    }

    void readRecorderScansTheVolumes()
    {
        RecorderVolumeWatcher volumes;
        RecorderWatch watch(volumes, [this] { ++m_checks; });
        QTemporaryDir dir;
        const QString stick = dir.filePath(QStringLiteral("stick"));
        const QString recorder = dir.filePath(QStringLiteral("recorder"));
        QDir().mkpath(stick);
        QDir().mkpath(recorder);
        QVERIFY(RecordingFiles::write(recorder + QStringLiteral("/ecg_config.dat"),
                                      RecordingFiles::identity("QTR-1010000042", "HW2.1 FW3.4")));
        // Present, but not announced: only a scan finds them.
        const QSignalBlocker quiet(&volumes);
        volumes.addSimulatedVolume(stick);
        volumes.addSimulatedVolume(recorder);

        QString number;
        QString second;
        QVERIFY(watch.driveScan(number, second));
        QCOMPARE(number, QStringLiteral("QTR-1010000042"));
        QCOMPARE(second, QStringLiteral("HW2.1 FW3.4"));
        QCOMPARE(RecorderState::instance().root(), recorder);
        QCOMPARE(RecorderState::instance().number(), number);

        watch.readRecorder();
        QCOMPARE(m_checks, 1);
    }

    void readRecorderWithoutRecorderDoesNothing()
    {
        RecorderVolumeWatcher volumes;
        RecorderWatch watch(volumes, [this] { ++m_checks; });
        QTemporaryDir dir;
        const QSignalBlocker quiet(&volumes);
        volumes.addSimulatedVolume(dir.path());
        watch.readRecorder();
        QCOMPARE(m_checks, 0);
        QVERIFY(RecorderState::instance().root().isEmpty());
    }

private:
    int m_checks = 0;
};

QTEST_MAIN(TestRecorderWatch)
#include "test_recorderwatch.moc"
