/*
 * Wraps a POSIX descriptor with loops that go on after EINTR and short reads or writes, and keeps
 * the errno of each failing call for lastErrno().
 */
#include "core/transfer/localfile.h"

#include "core/common/fileio.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

LocalFile::~LocalFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool LocalFile::openForReading(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A successful open sets m_errno back to 0, so an earlier failure does not linger.
    m_errno = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

bool LocalFile::openForAppending(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    m_errno = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

qint64 LocalFile::seekToEnd()
{
    const off_t at = ::lseek(m_fd, 0, SEEK_END);
    m_errno = at < 0 ? errno : 0;
    return at;
}

qint64 LocalFile::seekTo(qint64 position)
{
    const off_t at = ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET);
    m_errno = at < 0 ? errno : 0;
    return at;
}

qint64 LocalFile::read(char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::read(m_fd, data + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            m_errno = errno;
            return -1;
        }
        // End of file ends the loop: the result is fewer bytes than asked, or 0 when the position
        // was already at the end.
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

bool LocalFile::writeAll(const char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 n = FileIo::write(m_fd, data + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that moves no bytes ends the loop as a failure, since another try would make no
        // progress.
        if (n <= 0) {
            m_errno = errno;
            return false;
        }
        done += n;
    }
    return true;
}

bool LocalFile::sync()
{
    if (!FileIo::sync(m_fd)) {
        m_errno = errno;
        return false;
    }
    return true;
}

// The result is ignored: a failure here only shows at the later sync().
void LocalFile::startWriteBack(qint64 offset, qint64 length)
{
    ::sync_file_range(m_fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}
