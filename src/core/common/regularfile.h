#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Files that come from outside the program (the settings file, a recorder's files) are opened only
// when they are regular files: opening a FIFO blocks until some writer appears, a device such as
// /dev/zero never ends, and a socket cannot be read at all. Each refusal says why, for the log.
namespace RegularFile {

enum class Links
{
    Follow, // a symbolic link to a regular file is read as that file
    Refuse, // a symbolic link is refused, whatever it points to
};

// Opens `path` for reading when it is a regular file. Otherwise returns the reason (empty on success);
// a missing file gives `missing` and the reason "文件不存在".
QString openForReading(QFile& file, const QString& path, Links links, bool* missing = nullptr);

struct Contents
{
    QByteArray bytes;
    QString refusal; // why nothing was read; empty when the file was read or is missing
};

// The whole file when it is a regular file of at most maxBytes bytes (a link to one is followed); a
// larger one is refused rather than taken into memory whole. A missing file is read as empty.
Contents readAll(const QString& path, qint64 maxBytes);

// Whether `path` itself (a link not followed) is a regular file.
bool isRegular(const QString& path);

} // namespace RegularFile
