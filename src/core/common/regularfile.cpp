#include "core/common/regularfile.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

namespace {

QString notRegularText()
{
    return QStringLiteral("不是普通文件");
}

} // namespace

QString openForReading(QFile& file, const QString& path, Links links, bool* missing)
{
    if (missing != nullptr) {
        *missing = false;
    }
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (missing != nullptr) {
            *missing = true;
        }
        return QStringLiteral("文件不存在");
    }
    if (!info.isFile() || (links == Links::Refuse && info.isSymLink())) {
        return notRegularText();
    }
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
#else
    // Not blocking: a FIFO must not hold the open until a writer comes; the type is checked on the
    // descriptor itself, so what was checked is what is read.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && missing != nullptr) {
            *missing = true;
        }
        if (error == ELOOP && links == Links::Refuse) {
            return QStringLiteral("是符号链接");
        }
        return error == ENOENT ? QStringLiteral("文件不存在") : QStringLiteral("打开失败，错误码=%1").arg(error);
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegularText();
    }
    // Back to blocking reads for the regular file (the flag has no effect on it, but Qt expects none).
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#endif
}

Contents readAll(const QString& path, qint64 maxBytes)
{
    Contents contents;
    QFile file;
    bool missing = false;
    const QString refusal = openForReading(file, path, Links::Follow, &missing);
    if (missing) {
        return contents;
    }
    if (!refusal.isEmpty()) {
        contents.refusal = refusal;
        return contents;
    }
    if (file.size() > maxBytes) {
        contents.refusal = QStringLiteral("文件过大（%1字节，上限%2字节）").arg(file.size()).arg(maxBytes);
        return contents;
    }
    // At most one byte beyond the bound: a file that grew after the size was taken is still refused.
    contents.bytes = file.read(maxBytes + 1);
    if (contents.bytes.size() > maxBytes) {
        contents.bytes.clear();
        contents.refusal = QStringLiteral("文件过大（上限%1字节）").arg(maxBytes);
    }
    return contents;
}

bool isRegular(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace RegularFile
