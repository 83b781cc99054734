#include "ui/dialogs/userregistsuccessdlg.h"

#include "core/common/log.h"
#include "core/common/textcodec.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

namespace {

constexpr int kLayout = 212;
constexpr int kNumberLine = 3030;
constexpr QFileDevice::Permissions kReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString askForFile(QWidget* owner, const QString& suggested)
{
    // One filter, no default suffix; the dialog asks before replacing a file.
    QFileDialog dialog(owner, QString(), suggested, QStringLiteral(".txt (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

CUserRegistsuccessDlg::CUserRegistsuccessDlg(const QString& userNumber, int completeness, QWidget* parent,
                                             FileChooser chooser)
    : LayoutDialog(kLayout, parent)
    , m_userNumber(userNumber)
    , m_chooser(chooser ? std::move(chooser) : FileChooser(askForFile))
{
    setCloseResult(kClosed);
    // Enter saves the number; closing is never the default.
    setMainButton(SaveButton);
    view().setItemText(UserNumber, userNumber);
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
    writeNumberFile(path, m_userNumber);
}

bool CUserRegistsuccessDlg::writeNumberFile(const QString& path, const QString& userNumber)
{
    QFile file(path);
    // The file is made read-only; one left from an earlier save stays (as the owner's write bit says,
    // whoever runs the program).
    const bool readOnlyExists = file.exists() && !(file.permissions() & QFileDevice::WriteOwner);
    if (readOnlyExists || !file.open(QIODevice::WriteOnly | QIODevice::Truncate, kReadOnly)) {
        MLOG_DEBUG(QStringLiteral("打开用户编号记录文件失败"));
        return false;
    }
    QString line = UiResources::instance().text(kNumberLine);
    line.replace(QStringLiteral("%s"), userNumber);
    const QByteArray bytes = TextCodec::toAnsi(line);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // A file that existed keeps the permissions it had; it becomes read-only like a new one.
    file.setPermissions(kReadOnly);
    if (!written) {
        MLOG_DEBUG(QStringLiteral("写用户编号记录文件失败"));
        return false;
    }
    return true;
}
