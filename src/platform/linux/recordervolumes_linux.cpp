/*
 * Tracks volumes that may hold a recorder's files. mountedRoots() keeps the mounted, ready volumes
 * that are neither the root nor a pseudo file system. Of those, it keeps the ones that sit on a
 * removable block device or hold the identity file. start() opens /proc/self/mounts and watches
 * it. On each mount table change the roots are listed again, and volumeRemoved and volumeArrived
 * are emitted for the difference from the previous list. Simulated volumes stay out of m_known,
 * appear only in mountedVolumes(), and signal when added or removed.
 */
#include "platform/recordervolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QStorageInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The kernel flags /proc/self/mounts with POLLPRI (an "exceptional" condition) whenever a mount or
// unmount changes the table; the file has to be read once before the first wait and after each wake-up.
void drain(int fd)
{
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    // The contents are discarded: the roots come from QStorageInfo instead.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

RecorderVolumeWatcher::RecorderVolumeWatcher(const QString& identityFile, QObject* parent)
    : QObject(parent)
    , m_identityFile(identityFile)
{
}

RecorderVolumeWatcher::~RecorderVolumeWatcher()
{
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool RecorderVolumeWatcher::isCandidateFileSystem(const QString& type, const QString& root)
{
    // Types are matched by exact name, so any type not listed passes this test.
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
        QStringLiteral("mqueue"),     QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
        QStringLiteral("securityfs"), QStringLiteral("pstore"),      QStringLiteral("bpf"),
        QStringLiteral("autofs"),     QStringLiteral("configfs"),    QStringLiteral("fusectl"),
        QStringLiteral("hugetlbfs"),  QStringLiteral("binfmt_misc"), QStringLiteral("nsfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("overlay"),     QStringLiteral("squashfs"),
        QStringLiteral("rpc_pipefs"), QStringLiteral("selinuxfs"),
    };
    // The root file system is excluded whatever its type.
    if (root == QLatin1String("/") || pseudo.contains(type)) {
        return false;
    }
    // Kernel and run-time trees never hold a recorder's files.
    for (const char* prefix : {"/proc", "/sys", "/dev"}) {
        const QString p = QString::fromLatin1(prefix);
        // Matching p itself or p followed by a slash keeps a root such as /devices from being
        // taken for /dev.
        if (root == p || root.startsWith(p + QLatin1Char('/'))) {
            return false;
        }
    }
    return true;
}

bool RecorderVolumeWatcher::isRemovableDevice(const QString& device, const QString& sysRoot)
{
    // Sources that name no /dev node count as not removable.
    if (!device.startsWith(QLatin1String("/dev/"))) {
        return false;
    }
    // /dev/disk/by-label/... and the like are links to the device node itself.
    const QFileInfo node(device);
    // For example, /dev/disk/by-label/X resolving to /dev/sdb1 gives sdb1.
    const QString name = node.isSymLink() ? QFileInfo(node.canonicalFilePath()).fileName() : node.fileName();
    // /sys/class/block/<name> links into the device tree. Its canonical path shows the bus, and an
    // empty path means there is no such block device.
    const QString path = QFileInfo(sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (path.isEmpty()) {
        return false;
    }
    // USB sticks and card readers often report a fixed medium; the bus tells the truth.
    if (path.contains(QLatin1String("/usb"))) {
        return true;
    }
    // A partition carries no flag of its own: its disk is the directory above it.
    for (const QString& dir : {path, QFileInfo(path).path()}) {
        QFile flag(dir + QStringLiteral("/removable"));
        // Only two bytes are read and then trimmed, so "1\n" matches.
        if (flag.open(QIODevice::ReadOnly) && flag.read(2).trimmed() == "1") {
            return true;
        }
    }
    return false;
}

QStringList RecorderVolumeWatcher::mountedRoots() const
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !volume.isReady()
            || !isCandidateFileSystem(QString::fromLatin1(volume.fileSystemType()), root)) {
            continue;
        }
        // Either test admits a volume. A fixed disk qualifies only when an identity file is set
        // and exists at its root.
        if (isRemovableDevice(QString::fromLocal8Bit(volume.device()), QStringLiteral("/sys"))
            || (!m_identityFile.isEmpty() && QFileInfo::exists(QDir(root).filePath(m_identityFile)))) {
            roots.append(root);
        }
    }
    return roots;
}

QStringList RecorderVolumeWatcher::mountedVolumes() const
{
    return mountedRoots() + m_simulated;
}

bool RecorderVolumeWatcher::start()
{
    if (m_fd >= 0) {
        // Already watching: the open descriptor and notifier are kept.
        return true;
    }
    m_fd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    drain(m_fd);
    // m_known is taken at start, so the first change is compared against the table as it stood
    // then.
    m_known = mountedRoots();
    // The kernel raises POLLPRI on this file, and the Exception notifier type waits for it.
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &RecorderVolumeWatcher::mountTableChanged);
    return true;
}

void RecorderVolumeWatcher::mountTableChanged()
{
    drain(m_fd);
    const QStringList now = mountedRoots();
    // A root present in both lists emits nothing, so an unmount and remount between two wake-ups
    // is not reported.
    const QStringList before = m_known;
    m_known = now;
    // m_known is replaced before any signal; removals are emitted before arrivals.
    for (const QString& root : before) {
        if (!now.contains(root)) {
            Q_EMIT volumeRemoved(root);
        }
    }
    for (const QString& root : now) {
        if (!before.contains(root)) {
            Q_EMIT volumeArrived(root);
        }
    }
}

void RecorderVolumeWatcher::addSimulatedVolume(const QString& root)
{
    // A relative path is made absolute against the current directory, and that form is what is
    // stored and emitted.
    const QString clean = QDir(root).absolutePath();
    // Adding the same root twice emits nothing.
    if (!m_simulated.contains(clean)) {
        m_simulated.append(clean);
        Q_EMIT volumeArrived(clean);
    }
}

void RecorderVolumeWatcher::removeSimulatedVolume(const QString& root)
{
    const QString clean = QDir(root).absolutePath();
    // removeAll returns how many entries went, so an unknown root emits nothing.
    if (m_simulated.removeAll(clean) > 0) {
        Q_EMIT volumeRemoved(clean);
    }
}
