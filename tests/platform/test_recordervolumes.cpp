/*
 * Checks the recorder volume watcher in four ways. Its static filters decide which mounted file
 * systems may be recorder volumes. Its device lookup decides whether a device is removable, read
 * from a fake device tree passed as the root. Simulated volumes must report arrival and removal
 * once each. When run as root, a real bind-mounted tmpfs must appear and disappear. Except for the
 * real-mount case, no test calls start, so the static checks and simulated volumes need no
 * watching of the system.
 */
#include "platform/recordervolumes.h"

#include <QDir>
#include <QFile>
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
    void removableDevices_data();
    void removableDevices();
    void simulatedVolume();
    void realMountArrivalAndRemoval();
};

namespace {

// A block device in a fake device tree: its directory under devices/ and its link under class/block/.
void addBlockDevice(const QString& sys, const QString& devicePath, const char* removable)
{
    QDir().mkpath(sys + devicePath);
    // The parent directory decides where the removable flag goes. For …/block/sdb/sdb1 the parent
    // is …/block/sdb, so the flag goes on the disk as sdb/removable. For …/block/sdc or
    // …/virtual/block/loop0 the parent ends in /block, so the device is a whole disk and holds the
    // flag itself.
    const QString disk = devicePath.section(QLatin1Char('/'), 0, -2);
    QFile flag(sys + (disk.endsWith(QLatin1String("/block")) ? devicePath : disk) + QStringLiteral("/removable"));
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.write(removable);
    QDir().mkpath(sys + QStringLiteral("/class/block"));
    const QString name = devicePath.section(QLatin1Char('/'), -1);
    // The link under class/block is named by the last path segment (sdb1, sdc, loop0), so a /dev
    // name can be looked up through it.
    QVERIFY(QFile::link(sys + devicePath, sys + QStringLiteral("/class/block/") + name));
}

} // namespace

// Expected results follow from the fake tree. sdb1's disk flag is "0", yet it counts as removable:
// in the fake tree, the only thing setting it apart from sda1 is the usb2 segment in its path.
// sdz9 has no entry. tmpfs and the share are not /dev paths.
void TestRecorderVolumes::removableDevices_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("removable");
    QTest::newRow("partition of a USB stick") << QStringLiteral("/dev/sdb1") << true;
    QTest::newRow("partition of a removable disk") << QStringLiteral("/dev/sdc1") << true;
    QTest::newRow("whole removable disk") << QStringLiteral("/dev/sdc") << true;
    QTest::newRow("fixed disk") << QStringLiteral("/dev/sda1") << false;
    QTest::newRow("loop device") << QStringLiteral("/dev/loop0") << false;
    QTest::newRow("unknown device") << QStringLiteral("/dev/sdz9") << false;
    QTest::newRow("memory file system") << QStringLiteral("tmpfs") << false;
    QTest::newRow("network share") << QStringLiteral("//server/share") << false;
}

void TestRecorderVolumes::removableDevices()
{
    QTemporaryDir dir;
    const QString sys = dir.path();
    addBlockDevice(sys, QStringLiteral("/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/sdb1"), "0");
    addBlockDevice(sys, QStringLiteral("/devices/pci0000:00/0000:00:1f.2/ata2/host1/block/sdc"), "1");
    addBlockDevice(sys, QStringLiteral("/devices/pci0000:00/0000:00:1f.2/ata2/host1/block/sdc/sdc1"), "1");
    addBlockDevice(sys, QStringLiteral("/devices/pci0000:00/0000:00:1f.2/ata1/host0/block/sda/sda1"), "0");
    addBlockDevice(sys, QStringLiteral("/devices/virtual/block/loop0"), "0");
    QFETCH(QString, device);
    // The fake tree's root is passed in, so the real system's devices never take part.
    QTEST(RecorderVolumeWatcher::isRemovableDevice(device, sys), "removable");
}

// The type alone does not decide. tmpfs counts at /mnt/rec but not at /dev/shm, and ext4 fails at
// / but passes at /devices. So the /dev exclusion is a path-component check, not a plain string
// prefix.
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

// Adding the same folder twice emits only one arrival. The reported and listed path is the
// absolute form of the folder.
void TestRecorderVolumes::simulatedVolume()
{
    QTemporaryDir folder;
    RecorderVolumeWatcher watcher(QStringLiteral("ecg_config.dat"));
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

// A memory volume counts when its root holds the identity file at the moment it is mounted (a bind
// mount of a prepared tmpfs puts it there complete).
void TestRecorderVolumes::realMountArrivalAndRemoval()
{
    // mount(2) needs privilege, so an ordinary user skips instead of failing.
    if (::geteuid() != 0) {
        QSKIP("mounting a tmpfs needs root");
    }
    QTemporaryDir folder;
    const QString staging = QDir(folder.path()).absoluteFilePath(QStringLiteral("staging"));
    const QString root = QDir(folder.path()).absoluteFilePath(QStringLiteral("recorder"));
    QVERIFY(QDir().mkpath(staging) && QDir().mkpath(root));
    RecorderVolumeWatcher watcher(QStringLiteral("ecg_config.dat"));
    // The watcher must be running before the mount, or the arrival could be missed.
    QVERIFY(watcher.start());
    QSignalSpy arrived(&watcher, &RecorderVolumeWatcher::volumeArrived);
    QSignalSpy removed(&watcher, &RecorderVolumeWatcher::volumeRemoved);
    if (::mount("recorder", staging.toLocal8Bit().constData(), "tmpfs", 0, "size=4m") != 0) {
        QSKIP("mount of a tmpfs failed (no privilege in this container)");
    }
    // The 1000-byte identity file is written into the staging tmpfs before the bind mount. The
    // recorder root therefore already holds it, complete, at the moment it appears.
    QFile identity(staging + QStringLiteral("/ecg_config.dat"));
    const bool written = identity.open(QIODevice::WriteOnly) && identity.write(QByteArray(1000, '\0')) == 1000;
    identity.close();
    const bool bound =
        written
        && ::mount(staging.toLocal8Bit().constData(), root.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr) == 0;
    // Arrival is awaited for up to 5 s, and only when the bind mount took place; otherwise it
    // counts as not seen.
    const bool sawArrival = bound && QTest::qWaitFor([&] { return arrived.contains(QVariantList{root}); }, 5000);
    const bool listed = watcher.mountedVolumes().contains(root);
    // Unmounting the bind target is what should produce the removal signal.
    if (bound) {
        ::umount(root.toLocal8Bit().constData());
    }
    const bool sawRemoval = bound && QTest::qWaitFor([&] { return removed.contains(QVariantList{root}); }, 5000);
    ::umount(staging.toLocal8Bit().constData());
    // The checks come only after both unmounts. A QVERIFY that fails returns at once, and checking
    // earlier would leave the mounts behind.
    QVERIFY(written);
    QVERIFY(bound);
    QVERIFY(sawArrival);
    QVERIFY(listed);
    QVERIFY(sawRemoval);
}

QTEST_GUILESS_MAIN(TestRecorderVolumes)
#include "test_recordervolumes.moc"
