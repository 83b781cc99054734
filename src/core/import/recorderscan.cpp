#include "core/import/recorderscan.h"

#include "core/common/log.h"
#include "core/common/pathcomponent.h"
#include "core/common/prompter.h"
#include "core/common/regularfile.h"
#include "core/recording/recordingrules.h"

#include <QDir>
#include <QFileInfo>

namespace RecorderScan {

QStringList recordingNames(const QString& root)
{
    // Matched without regard to case, like on the recorder's own FAT file system, in the order the file
    // system lists them.
    return QDir(root).entryList({QStringLiteral("*.rcd")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

RecorderScanResult scan(const QString& root, bool mergeVariant, Prompter& prompter)
{
    RecorderScanResult result;
    const QDir dir(root);
    for (const QString& name : recordingNames(root)) {
        // A name that is not valid text in the file system's encoding cannot be opened again by name,
        // and one with separators or control characters must not name a file of the store.
        if (!PathComponent::isSafe(name) || !QFileInfo::exists(dir.filePath(name))) {
            MLOG_DEBUG(QStringLiteral("文件名不合法，跳过：%1").arg(dir.filePath(name)));
            continue;
        }
        // The recorder writes plain files only. A link or special file named like a recording is not
        // one: a link would bring a file from elsewhere into the store (and deleting it would not free
        // the recorder), and a FIFO or device has no size to judge it by. It is neither read nor deleted.
        if (!RegularFile::isRegular(dir.filePath(name))) {
            MLOG_DEBUG(QStringLiteral("不是普通文件，跳过：%1").arg(dir.filePath(name)));
            continue;
        }
        if (name.size() != RecordingRules::NameLength) {
            const QString tail = mergeVariant
                                     ? QStringLiteral("不会上传。如有用则联系开发商，无用请手动删除!")
                                     : QStringLiteral("长度不符合要求，不会上传。如有用则联系开发商，无用请手动删除!");
            prompter.warn(Prompter::Text::of(QStringLiteral("文件") + name + tail),
                          Prompter::Text::of(QStringLiteral("不符合要求的文件名")),
                          Prompter::Text::ofId(Prompter::kButtonOk), 0);
            continue;
        }
        const qint64 size = QFileInfo(dir.filePath(name)).size();
        if (size >= RecordingRules::MinimumFileSize) {
            result.total += size;
            result.candidates.append(name);
            continue;
        }
        if (result.shortDeleted == 0) {
            prompter.warn(Prompter::Text::of(QStringLiteral("存在小于2K采集文件，自动删除！")),
                          Prompter::Text::of(QStringLiteral("提示")), Prompter::Text::ofId(Prompter::kButtonOk), 0);
        }
        ++result.shortDeleted;
        QFile::remove(dir.filePath(name));
    }
    return result;
}

QString noCandidatesText(const RecorderScanResult& result)
{
    return result.shortDeleted == 0 ? QStringLiteral("没有符合要求的文件,不需要上传！")
                                    : QStringLiteral("没有符合要求的文件,不需要上传。存在小于2K文件，已经自动删除！");
}

} // namespace RecorderScan
