/*
 * Holds an exclusive, non-blocking flock on "<programDir><name>.lock" through a descriptor kept
 * open for the object's life; closing it in the destructor releases the lock.
 */
#include "platform/singleinstance.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& programDir, const QString& name)
{
    const QByteArray path = QFile::encodeName(programDir + name + QStringLiteral(".lock"));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0) {
        return;
    }
    int result = 0;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Only EWOULDBLOCK, meaning another process holds the lock, refuses the start; any other
        // failure lets it start, and the closed descriptor leaves the destructor nothing to do.
        m_first = errno != EWOULDBLOCK;
        ::close(m_fd);
        m_fd = -1;
    }
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
