#include "core/common/partfile.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace PartFile {

QString partOf(const QString& path)
{
    return path + QStringLiteral(".part");
}

bool commit(const QString& path, bool written)
{
    const QString part = partOf(path);
    if (written) {
        // std::filesystem replaces an existing file in one step, as QFile::rename would not.
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), error);
        if (!error) {
            return true;
        }
    }
    QFile::remove(part);
    return false;
}

} // namespace PartFile
