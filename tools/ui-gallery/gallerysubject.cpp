/*
 * Draws the upload information dialog three times for one language and writes the pictures as
 * "216-…" PNG files in a folder, returning how many were saved. Each dialog lives in its own
 * block, so it is destroyed before the next is built. A prompter that shows nothing stands in for
 * the program's warnings.
 */
#include "gallerysubject.h"

#include "core/common/prompter.h"
#include "ui/dialogs/filerenamedlg.h"
#include "ui/kui/uiresources.h"

#include <QDateTime>
#include <QDir>

namespace {

// The gallery shows no warnings.
class SilentPrompter final : public Prompter
{
public:
    // Every warning is answered with 2 and every confirmation with false, without any box
    // appearing.
    int warn(const Text&, const Text&, const Text&, int) override { return 2; }
    bool confirm(const Text&, const Text&) override { return false; }
};

bool save(QWidget& widget, const QString& folder, const QString& name)
{
    // Showing the widget first lays it out, so grab returns the dialog as it appears on screen.
    widget.show();
    return widget.grab().save(QDir(folder).filePath(name));
}

} // namespace

namespace Gallery {

int renderSubject(const QString& folder, const QString& language)
{
    SilentPrompter prompter;
    const bool english = language == QLatin1String("en");
    SubjectInfo presets;
    presets.name = english ? QStringLiteral("Zhang San") : QStringLiteral("张三");
    presets.telephone = QStringLiteral("0871-66123456");
    presets.idCard = QStringLiteral("53010219800615003X");
    presets.age = QStringLiteral("46");
    int written = 0;
    {
        // With no start time given, the dialog opens as the upload page opens it.
        CFileRenameDlg dialog(presets, std::nullopt, {1, english ? QStringLiteral("Kunming") : QStringLiteral("昆明")},
                              prompter);
        written += save(dialog, folder, QStringLiteral("216-%1.png").arg(language)) ? 1 : 0;
    }
    {
        // The upload page's question for a recording with a poor signal.
        CFileRenameDlg dialog(presets, std::nullopt, {1, english ? QStringLiteral("Kunming") : QStringLiteral("昆明")},
                              prompter);
        // Every "%s" in the warning text is replaced with 38.
        dialog.setUploadWarning(UiResources::instance().text(4716).replace(QStringLiteral("%s"), QStringLiteral("38")));
        written += save(dialog, folder, QStringLiteral("216-warning-%1.png").arg(language)) ? 1 : 0;
    }
    {
        // A start time of 14 June 2026 at 08:30 local time, in seconds since the epoch, opens the
        // dialog with its start-time picker, as the import does.
        const qint64 start = QDateTime(QDate(2026, 6, 14), QTime(8, 30)).toSecsSinceEpoch();
        CFileRenameDlg dialog(presets, start, {4, english ? QStringLiteral("Hangzhou") : QStringLiteral("杭州")},
                              prompter);
        written += save(dialog, folder, QStringLiteral("216-start-%1.png").arg(language)) ? 1 : 0;
    }
    return written;
}

} // namespace Gallery
