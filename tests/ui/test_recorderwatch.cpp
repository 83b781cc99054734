#include "core/recorder/recorderstate.h"
#include "platform/recordervolumes.h"
#include "support/recordingfiles.h"
#include "ui/main/recorderwatch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

    // Reads of the recorder after the arrival was checked for the logged-in user (the login's own read,
    // the start-up read, a window rebuilt after the settings were saved) do not check it again; another
    // user, or the recorder plugged in again, does. Steps: "+" arrives, "-" goes, "r" read by this
    // watch, "w" read by a new watch (a rebuilt window), "u" the user logs in, "v" another user does.
    void arrivalCheckedOncePerUser_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("checks");
        QTest::newRow("logged in: arrival, start-up read, rebuild") << QStringLiteral("u+rw") << 1;
        QTest::newRow("logged out: each read asks whose it is") << QStringLiteral("+rr") << 3;
        QTest::newRow("login after the arrival") << QStringLiteral("+urrw") << 2;
        QTest::newRow("another user logs in") << QStringLiteral("u+rvr") << 2;
        QTest::newRow("plugged in again") << QStringLiteral("u+r-+r") << 2;
    }

    void arrivalCheckedOncePerUser()
    {
        QFETCH(QString, steps);
        QString user;
        const auto loggedIn = [&user] { return user; };
        RecorderVolumeWatcher volumes(QStringLiteral("ecg_config.dat"));
        const auto newWatch = [&] {
            return std::make_unique<RecorderWatch>(
                volumes, [this] { ++m_checks; }, nullptr, loggedIn);
        };
        auto watch = newWatch();
        QTemporaryDir dir;
        QVERIFY(RecordingFiles::write(dir.filePath(QStringLiteral("ecg_config.dat")),
                                      RecordingFiles::identity("QTR-1010000042", "HW2.1 FW3.4")));
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case '+':
                volumes.addSimulatedVolume(dir.path());
                break;
            case '-':
                volumes.removeSimulatedVolume(dir.path());
                break;
            case 'r':
                watch->readRecorder();
                break;
            case 'w':
                watch = newWatch();
                watch->readRecorder();
                break;
            case 'u':
                user = QStringLiteral("10086");
                break;
            case 'v':
                user = QStringLiteral("10087");
                break;
            }
        }
        QTEST(m_checks, "checks");
    }

private:
    int m_checks = 0;
};

QTEST_MAIN(TestRecorderWatch)
#include "test_recorderwatch.moc"
