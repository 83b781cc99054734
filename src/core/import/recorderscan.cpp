#include "core/import/recorderscan.h"

#include "core/common/filenametext.h"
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
constexpr int kNotUploaded = 4143; // also for a name the store cannot take
constexpr int kNameRefusedTitle = 4144;
constexpr int kShortDeleted = 4145;
constexpr int kNothingToImport = 4146;
constexpr int kNothingToImportShortDeleted = 4147;

// A file named like a recording: its name as text, and as the bytes the file system holds (which a
// name that is not valid text has lost in the text).
struct Listed
{
    QString name;
    QByteArray spelling;
};

// Matched without regard to case, like on the recorder's own FAT file system, in the order the file
// system lists them; names that are not valid text, which Qt's listing leaves out, follow.
QList<Listed> listRecordings(const QString& root)
{
    QList<Listed> listed;
    const QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString& name : QDir(root).entryList({QStringLiteral("*.rcd")}, filters, QDir::Unsorted)) {
        listed.append({name, QFile::encodeName(name)});
    }
    for (const QByteArray& spelling : FileNameText::undecodable(root)) {
        if (spelling.toLower().endsWith(".rcd")) {
            listed.append({QFile::decodeName(spelling), spelling});
        }
    }
    return listed;
}

// The warning that a file stays on the recorder, naming it by its bytes as FileNameText shows them.
void warnNameRefused(Prompter& prompter, int textId, const QByteArray& name)
{
    prompter.warn(Prompter::Text::filled(textId, UiText::filled(textId, FileNameText::shown(name))),
                  Prompter::Text::ofId(kNameRefusedTitle), Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

} // namespace

QStringList recordingNames(const QString& root)
{
    QStringList names;
    for (const Listed& file : listRecordings(root)) {
        names.append(file.name);
    }
    return names;
}

RecorderScanResult scan(const QString& root, bool mergeVariant, Prompter& prompter)
{
    RecorderScanResult result;
    const QDir dir(root);
    for (const auto& [name, spelling] : listRecordings(root)) {
        // A name that is not valid text in the file system's encoding cannot be opened again by name,
        // and one with separators or control characters must not name a file of the store. The user is
        // told which file stays behind, by a name that shows every byte of it.
        if (!PathComponent::isSafe(name) || !QFileInfo::exists(dir.filePath(name))) {
            MLOG_DEBUG(QStringLiteral("文件名不合法，跳过：%1").arg(dir.filePath(FileNameText::shown(spelling))));
            warnNameRefused(prompter, kNotUploaded, spelling);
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
            warnNameRefused(prompter, mergeVariant ? kNotUploaded : kNameRefused, spelling);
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
