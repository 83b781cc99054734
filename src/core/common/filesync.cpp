/*
 * Forces written data to the disk so that it survives a power cut: syncFile pushes Qt's buffer,
 * then the operating system's cache, and syncFolder does the same for a folder's entries, which
 * Windows skips.
 */
#include "core/common/filesync.h"

#include "core/common/fileio.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace FileSync {

bool syncFile(QFile& file)
{
    // Qt's own buffer must reach the operating system first, or the sync below would leave those
    // bytes out.
    if (!file.flush()) {
        return false;
    }
    return FileIo::sync(file.handle());
}

bool syncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true; // NTFS commits directory entries with the file's own flush
#else
    // A folder can only be synced through a descriptor of its own; O_CLOEXEC keeps that descriptor
    // out of any child process.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = FileIo::sync(fd);
    ::close(fd);
    return ok;
#endif
}

} // namespace FileSync
