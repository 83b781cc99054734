/*
 * Shows a newly registered user number with the profile completeness, and saves that number to a
 * text file. Saving asks the chooser for a path (by default a save dialog suggesting
 * "<number>.txt"), writes the file through writeNumberFile, and then reports the result with the
 * path in native separators. On failure the report also carries the reason. An empty path from the
 * chooser does nothing.
 */
#include "ui/dialogs/userregistsuccessdlg.h"

#include "core/common/log.h"
#include "core/common/prompter.h"
#include "core/common/textcodec.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

constexpr int kLayout = 212;
constexpr int kNumberLine = 3030;
constexpr int kNumberSaved = 4600;
constexpr int kNumberNotSaved = 4601;
// Read bits only, for every class of user, so the saved file ends up read-only.
constexpr QFileDevice::Permissions kReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString askForFile(QWidget* owner, const QString& suggested)
{
    // One filter, no default suffix; the dialog asks before replacing a file.
    QFileDialog dialog(owner, QString(), suggested, QStringLiteral(".txt (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggested);
    // Cancelling, or accepting with no file selected, returns an empty string, and saveNumber then
    // returns without writing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// A string-table text with its "%s" filled in.
QString filledText(int id, const QString& value)
{
    QString text = UiResources::instance().text(id);
    // Replaces every "%s": with "12345", the text "no. %s" becomes "no. 12345".
    text.replace(QStringLiteral("%s"), value);
    return text;
}

} // namespace

CUserRegistsuccessDlg::CUserRegistsuccessDlg(const QString& userNumber, int completeness, Prompter& boxes,
                                             QWidget* parent, FileChooser chooser)
    : LayoutDialog(kLayout, parent)
    , m_userNumber(userNumber)
    , m_boxes(boxes)
    , m_chooser(chooser ? std::move(chooser) : FileChooser(askForFile))
{
    setCloseResult(kClosed);
    // Enter saves the number; closing is never the default.
    setMainButton(SaveButton);
    view().setItemText(UserNumber, userNumber);
    // A completeness of 80 is shown as "80%".
    view().setItemText(Completeness, QStringLiteral("%1%").arg(completeness));
    setTabOrder(view().item(SaveButton), view().item(CloseButton));
    connect(&view(), &LayoutView::itemClicked, this, &CUserRegistsuccessDlg::onItemClicked);
    view().item(SaveButton)->setFocus();
}

void CUserRegistsuccessDlg::onItemClicked(int id)
{
    switch (id) {
    case SaveButton:
        saveNumber();
        break;
    case CloseButton:
    case CloseCross:
        endDialog(kClosed);
        break;
    default:
        break;
    }
}

void CUserRegistsuccessDlg::saveNumber()
{
    const QString path = m_chooser(QApplication::activeWindow(), m_userNumber + QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    const QString shownPath = QDir::toNativeSeparators(path);
    QString reason;
    if (writeNumberFile(path, m_userNumber, reason)) {
        m_boxes.warn(Prompter::Text::filled(kNumberSaved, filledText(kNumberSaved, shownPath)),
                     Prompter::Text::ofId(Prompter::kTitleNotice), Prompter::Text::ofId(Prompter::kButtonOk), 0);
        return;
    }
    m_boxes.warn(
        Prompter::Text::filled(kNumberNotSaved, filledText(kNumberNotSaved, shownPath) + QLatin1Char('\n') + reason),
        Prompter::Text::ofId(Prompter::kTitleNotice), Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

bool CUserRegistsuccessDlg::writeNumberFile(const QString& path, const QString& userNumber, QString& reason)
{
    // Written beside the chosen file and renamed over it: the rename replaces a read-only file left by
    // an earlier save, which could not be opened for writing, and a failed write leaves it as it was.
    const QFileInfo target(path);
    // For C:/a/123.txt the template is C:/a/.123.txt.XXXXXX, and QTemporaryFile fills in the Xs
    // with a unique name. Keeping the file in the same directory keeps the rename on one file
    // system.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        reason = file.errorString();
        MLOG_DEBUG(QStringLiteral("打开用户编号记录文件失败"));
        return false;
    }
    const QByteArray bytes = TextCodec::toAnsi(filledText(kNumberLine, userNumber));
    // The permissions are made read-only while the file is still open. On any of these failures
    // the temporary file keeps autoRemove on and is deleted when it goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.setPermissions(kReadOnly)) {
        reason = file.errorString();
        MLOG_DEBUG(QStringLiteral("写用户编号记录文件失败"));
        return false;
    }
    file.close();
    std::error_code error;
    // std::filesystem::rename replaces an existing regular file at the target path.
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(path).toStdString(),
                            error);
    if (error) {
        reason = QString::fromLocal8Bit(error.message());
        MLOG_DEBUG(QStringLiteral("写用户编号记录文件失败"));
        return false;
    }
    // After the rename the temporary name no longer exists; turning autoRemove off stops
    // QTemporaryFile from trying to delete it.
    file.setAutoRemove(false);
    return true;
}
