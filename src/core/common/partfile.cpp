/*
 * Names the temporary ".part" file and either renames it into place or deletes it.
 */
#include "core/common/partfile.h"

#include "core/common/fileio.h"

#include <QFile>

namespace PartFile {

QString partOf(const QString& path)
{
    return path + QStringLiteral(".part");
}

bool commit(const QString& path, bool written)
{
    const QString part = partOf(path);
    // A failed rename falls through to the removal, so no part file is left behind.
    if (written && FileIo::rename(part, path)) {
        return true;
    }
    QFile::remove(part);
    return false;
}

} // namespace PartFile
