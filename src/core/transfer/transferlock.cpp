/*
 * Claims a recording by taking an open-file-description write lock on its own file in the data
 * folder's .transfer-locks directory. TransferLock owns the locked descriptor, and closing it on
 * destruction or move-assignment releases the claim. tryClaim builds the path and locks it; isHeld
 * probes by trying a claim and dropping it at once.
 */
#include "core/transfer/transferlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString lockPath(const QString& dataFolder, const QueuedTransfer& entry)
{
    // The key joins direction, user, recorder and file name with newlines. Its SHA-256 in hex, 64
    // characters, names the file, so one recording always maps to the same lock file.
    const QByteArray key = QStringLiteral("%1\n%2\n%3\n%4")
                               .arg(static_cast<int>(entry.direction))
                               .arg(entry.userNumber, entry.record.m_deviceNumber, entry.record.m_fileName)
                               .toUtf8();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
    return QDir(dataFolder).filePath(QStringLiteral(".transfer-locks/") + name + QStringLiteral(".lock"));
}

// An open descriptor of the lock file with the lock taken, -1 when it is held elsewhere or on an error.
int openAndLock(const QString& path, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error != nullptr) {
            *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).path());
        }
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error != nullptr) {
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        return -1;
    }
    struct flock lock{};
    // l_start and l_len stay zero from the value-initialisation, which locks the whole file.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait. A lock held elsewhere fails with EAGAIN or EACCES, which is the
    // ordinary busy answer and gets no error text.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (error != nullptr && errno != EAGAIN && errno != EACCES) {
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<TransferLock> TransferLock::tryClaim(const QString& dataFolder, const QueuedTransfer& entry,
                                                   QString* error)
{
    const int fd = openAndLock(lockPath(dataFolder, entry), error);
    if (fd < 0) {
        return std::nullopt;
    }
    return TransferLock(fd);
}

bool TransferLock::isHeld(const QString& dataFolder, const QueuedTransfer& entry)
{
    // The probe's claim is released as soon as the temporary goes, so the check holds nothing
    // afterwards. A lock file that cannot be made also reads as held.
    return !tryClaim(dataFolder, entry).has_value();
}

TransferLock::TransferLock(TransferLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

TransferLock& TransferLock::operator=(TransferLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        // The source gives up its descriptor, so only one object ever closes it.
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

TransferLock::~TransferLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
