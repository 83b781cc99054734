#include "platform/recordervolumes.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

class TestRecorderVolumes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void candidateFileSystems_data();
    void candidateFileSystems();
    void simulatedVolume();
    void realMountArrivalAndRemoval();
};

void TestRecorderVolumes::candidateFileSystems_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("candidate");
    QTest::newRow("vfat stick") << QStringLiteral("vfat") << QStringLiteral("/media/user/REC") << true;
    QTest::newRow("fuse") << QStringLiteral("fuse.fusefat") << QStringLiteral("/mnt/rec") << true;
    QTest::newRow("tmpfs") << QStringLiteral("tmpfs") << QStringLiteral("/mnt/rec") << true;
    QTest::newRow("system root") << QStringLiteral("ext4") << QStringLiteral("/") << false;
    QTest::newRow("proc") << QStringLiteral("proc") << QStringLiteral("/proc") << false;
    QTest::newRow("cgroup") << QStringLiteral("cgroup2") << QStringLiteral("/sys/fs/cgroup") << false;
    QTest::newRow("under /dev") << QStringLiteral("tmpfs") << QStringLiteral("/dev/shm") << false;
    QTest::newRow("devices") << QStringLiteral("ext4") << QStringLiteral("/devices") << true;
}

void TestRecorderVolumes::candidateFileSystems()
{
    QFETCH(QString, type);
    QFETCH(QString, root);
    QFETCH(bool, candidate);
    QCOMPARE(RecorderVolumeWatcher::isCandidateFileSystem(type, root), candidate);
}

void TestRecorderVolumes::simulatedVolume()
{
    QTemporaryDir folder;
    RecorderVolumeWatcher watcher;
    QSignalSpy arrived(&watcher, &RecorderVolumeWatcher::volumeArrived);
    QSignalSpy removed(&watcher, &RecorderVolumeWatcher::volumeRemoved);
    watcher.addSimulatedVolume(folder.path());
    watcher.addSimulatedVolume(folder.path());
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(arrived.at(0).at(0).toString(), QDir(folder.path()).absolutePath());
    QVERIFY(watcher.mountedVolumes().contains(QDir(folder.path()).absolutePath()));
    watcher.removeSimulatedVolume(folder.path());
    QCOMPARE(removed.size(), 1);
    QVERIFY(!watcher.mountedVolumes().contains(QDir(folder.path()).absolutePath()));
}

void TestRecorderVolumes::realMountArrivalAndRemoval()
{
    if (::geteuid() != 0) {
        QSKIP("mounting a tmpfs needs root");
    }
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).absolutePath();
    RecorderVolumeWatcher watcher;
    QVERIFY(watcher.start());
    QSignalSpy arrived(&watcher, &RecorderVolumeWatcher::volumeArrived);
    QSignalSpy removed(&watcher, &RecorderVolumeWatcher::volumeRemoved);
    if (::mount("recorder", root.toLocal8Bit().constData(), "tmpfs", 0, "size=4m") != 0) {
        QSKIP("mount of a tmpfs failed (no privilege in this container)");
    }
    const bool sawArrival = QTest::qWaitFor([&] { return arrived.contains(QVariantList {root}); }, 5000);
    const bool listed = watcher.mountedVolumes().contains(root);
    ::umount(root.toLocal8Bit().constData());
    QVERIFY(sawArrival);
    QVERIFY(listed);
    QVERIFY(QTest::qWaitFor([&] { return removed.contains(QVariantList {root}); }, 5000));
}

QTEST_GUILESS_MAIN(TestRecorderVolumes)
#include "test_recordervolumes.moc"
