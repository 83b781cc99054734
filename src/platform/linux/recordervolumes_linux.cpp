#include "platform/recordervolumes.h"

#include <QDir>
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
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

RecorderVolumeWatcher::RecorderVolumeWatcher(QObject* parent)
    : QObject(parent)
{
}

RecorderVolumeWatcher::~RecorderVolumeWatcher()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool RecorderVolumeWatcher::isCandidateFileSystem(const QString& type, const QString& root)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"), QStringLiteral("devpts"),
        QStringLiteral("cgroup"), QStringLiteral("cgroup2"), QStringLiteral("mqueue"), QStringLiteral("debugfs"),
        QStringLiteral("tracefs"), QStringLiteral("securityfs"), QStringLiteral("pstore"), QStringLiteral("bpf"),
        QStringLiteral("autofs"), QStringLiteral("configfs"), QStringLiteral("fusectl"), QStringLiteral("hugetlbfs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("nsfs"), QStringLiteral("efivarfs"), QStringLiteral("overlay"),
        QStringLiteral("squashfs"), QStringLiteral("rpc_pipefs"), QStringLiteral("selinuxfs"),
    };
    if (root == QLatin1String("/") || pseudo.contains(type)) {
        return false;
    }
    // Kernel and run-time trees never hold a recorder's files.
    for (const char* prefix : {"/proc", "/sys", "/dev"}) {
        const QString p = QString::fromLatin1(prefix);
        if (root == p || root.startsWith(p + QLatin1Char('/'))) {
            return false;
        }
    }
    return true;
}

QStringList RecorderVolumeWatcher::mountedRoots() const
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()
            && isCandidateFileSystem(QString::fromLatin1(volume.fileSystemType()), volume.rootPath())) {
            roots.append(volume.rootPath());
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
        return true;
    }
    m_fd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    drain(m_fd);
    m_known = mountedRoots();
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &RecorderVolumeWatcher::mountTableChanged);
    return true;
}

void RecorderVolumeWatcher::mountTableChanged()
{
    drain(m_fd);
    const QStringList now = mountedRoots();
    const QStringList before = m_known;
    m_known = now;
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
    const QString clean = QDir(root).absolutePath();
    if (!m_simulated.contains(clean)) {
        m_simulated.append(clean);
        Q_EMIT volumeArrived(clean);
    }
}

void RecorderVolumeWatcher::removeSimulatedVolume(const QString& root)
{
    const QString clean = QDir(root).absolutePath();
    if (m_simulated.removeAll(clean) > 0) {
        Q_EMIT volumeRemoved(clean);
    }
}
