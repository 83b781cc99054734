#include "core/import/storetemporary.h"

#include "core/common/filesync.h"
#include "core/common/log.h"
#include "core/common/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace StoreTemporary {

namespace {

const QString Prefix = QStringLiteral(".import-");
const QString Suffix = QStringLiteral(".part");

} // namespace

QString pathFor(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    return info.path() + QLatin1Char('/') + Prefix + info.fileName() + Suffix;
}

void removeLeftovers(const QString& store)
{
    static const QRegularExpression ours(QLatin1Char('^') + QRegularExpression::escape(Prefix) + QStringLiteral(".+")
                                         + QRegularExpression::escape(Suffix) + QLatin1Char('$'));
    const QDir dir(store);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (!ours.match(name).hasMatch() || !RegularFile::isRegular(path)) {
            continue;
        }
        if (QFile::remove(path)) {
            MLOG_INFO(QStringLiteral("删除未完成的导入文件，%1").arg(path));
        } else {
            MLOG_DEBUG(QStringLiteral("删除文件失败，%1").arg(path));
        }
    }
}

bool commit(const QString& temporary, const QString& finalPath)
{
    // QFile::rename refuses an existing target: another file that took the name meanwhile stays.
    if (!QFile::rename(temporary, finalPath)) {
        MLOG_DEBUG(QStringLiteral("重命名文件失败，%1").arg(finalPath));
        QFile::remove(temporary);
        return false;
    }
    if (!FileSync::syncFolder(QFileInfo(finalPath).absolutePath())) {
        // The entry may not survive a power cut: the recording stays on the recorder, and so does not
        // appear in the store under its name without it.
        MLOG_DEBUG(QStringLiteral("同步目录失败，%1").arg(finalPath));
        QFile::remove(finalPath);
        return false;
    }
    return true;
}

} // namespace StoreTemporary
