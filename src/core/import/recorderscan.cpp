#include "core/import/recorderscan.h"

#include "core/common/log.h"
#include "core/common/pathcomponent.h"
#include "core/common/prompter.h"
#include "core/common/regularfile.h"
#include "core/common/uitext.h"
#include "core/recording/recordingrules.h"

#include <QDir>
#include <QFileInfo>

namespace RecorderScan {

namespace {

constexpr int kNameRefused = 4142;
constexpr int kNameRefusedMerging = 4143;
constexpr int kNameRefusedTitle = 4144;
constexpr int kShortDeleted = 4145;
constexpr int kNothingToImport = 4146;
constexpr int kNothingToImportShortDeleted = 4147;

} // namespace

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
            const int text = mergeVariant ? kNameRefusedMerging : kNameRefused;
            prompter.warn(Prompter::Text::filled(text, UiText::filled(text, name)),
                          Prompter::Text::ofId(kNameRefusedTitle), Prompter::Text::ofId(Prompter::kButtonOk), 0);
            continue;
        }
        const qint64 size = QFileInfo(dir.filePath(name)).size();
        if (size >= RecordingRules::MinimumFileSize) {
            result.total += size;
            result.candidates.append(name);
            continue;
        }
        if (result.shortDeleted == 0) {
            prompter.warn(Prompter::Text::ofId(kShortDeleted), Prompter::Text::ofId(Prompter::kTitleNotice),
                          Prompter::Text::ofId(Prompter::kButtonOk), 0);
        }
        ++result.shortDeleted;
        QFile::remove(dir.filePath(name));
    }
    return result;
}

int noCandidatesTextId(const RecorderScanResult& result)
{
    return result.shortDeleted == 0 ? kNothingToImport : kNothingToImportShortDeleted;
}

} // namespace RecorderScan
