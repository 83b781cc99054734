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
        // Events: "+a" volume a arrives, "-a" volume a goes. Volumes a and b are recorders, s is a
        // stick without an identity file and x a recorder of a model that is not accepted. Expected: the
        // root after all events (a letter or empty) and how many arrival checks ran.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("checks");
        QTest::newRow("recorder arrives") << events({"+a"}) << QStringLiteral("a") << 1;
        QTest::newRow("recorder goes") << events({"+a", "-a"}) << QStringLiteral("") << 1;
        QTest::newRow("second volume ignored") << events({"+a", "+b"}) << QStringLiteral("a") << 1;
        QTest::newRow("second volume goes, recorder kept") << events({"+a", "+b", "-b"}) << QStringLiteral("a") << 1;
        QTest::newRow("after removal the next volume counts") << events({"+a", "-a", "+b"}) << QStringLiteral("b") << 2;
        QTest::newRow("other volume goes while none known") << events({"+a", "-a", "-b"}) << QStringLiteral("") << 1;
        QTest::newRow("stick is not taken") << events({"+s"}) << QStringLiteral("") << 0;
        QTest::newRow("recorder after a stick") << events({"+s", "+a"}) << QStringLiteral("a") << 1;
        QTest::newRow("recorder after a refused model") << events({"+x", "+a"}) << QStringLiteral("a") << 1;
    }

    void arrivalAndRemoval()
    {
        QFETCH(QStringList, events);
        RecorderVolumeWatcher volumes(QStringLiteral("ecg_config.dat"));
        RecorderWatch watch(volumes, [this] { ++m_checks; });
        QTemporaryDir dir;
        for (const QString& event : events) {
            const QString name = event.mid(1);
            const QString path = dir.filePath(name);
            QDir().mkpath(path);
            if (name != QLatin1String("s"))
                QVERIFY(RecordingFiles::write(
                    path + QStringLiteral("/ecg_config.dat"),
                    RecordingFiles::identity(name == QLatin1String("x") ? "ABC-9990000001" : "QTR-1010000042",
                                             "HW2.1 FW3.4")));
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
        RecorderVolumeWatcher volumes(QStringLiteral("ecg_config.dat"));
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

    void readRecorderForgetsARootThatNoLongerIdentifies()
    {
        RecorderVolumeWatcher volumes(QStringLiteral("ecg_config.dat"));
        RecorderWatch watch(volumes, [this] { ++m_checks; });
        QTemporaryDir dir;
        RecorderState::instance().setRoot(dir.path());
        watch.readRecorder();
        QCOMPARE(m_checks, 0);
        QVERIFY(RecorderState::instance().root().isEmpty());
    }

    void readRecorderWithoutRecorderDoesNothing()
    {
        RecorderVolumeWatcher volumes(QStringLiteral("ecg_config.dat"));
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
