/*
 * Builds the warning box from layout 200, hosts the message in a colour label inside the layout's
 * message item, and shows it modally through the static run overloads. The button, the close cross
 * and the optional one-shot timer all end the dialog with kResult, and each of these stops the
 * timer first.
 */
#include "ui/dialogs/warndlg.h"

#include "ui/dialogs/colorstatic.h"
#include "ui/kui/layoutview.h"

#include <limits>

namespace {

enum ItemId
{
    kButton = 3,
    kClose = 504,
    kTitle = 11000,
    kMessage = 11003
};
constexpr int kLayout = 200;

} // namespace

CWarnDlg::CWarnDlg(const QString& message, const QString& title, const QString& buttonText, int seconds, QWidget* owner)
    : LayoutDialog(kLayout, owner)
    , m_message(new CColorStatic)
{
    setCloseResult(kResult);
    setMainButton(kButton);
    view().setItemText(kTitle, title);
    m_message->setText(message);
    // The dialog is grown to fit the message text before the label is handed to the message item.
    growToShowMessage(*this, *view().item(kMessage), *m_message);
    view().hostWidget(kMessage, m_message);
    // Seconds above 0 start the automatic close; the product is in milliseconds as the timer wants it.
    const qint64 milliseconds = static_cast<qint64>(seconds) * 1000;
    // The upper bound keeps the cast to int in range: 3,000,000 seconds gives 3,000,000,000 ms,
    // above int's maximum, so no timer starts and the box waits for a click.
    if (milliseconds > 0 && milliseconds <= std::numeric_limits<int>::max()) {
        m_timer.setSingleShot(true);
        m_timer.start(static_cast<int>(milliseconds));
    }
    if (!buttonText.isEmpty())
        view().setItemText(kButton, buttonText);
    connect(&view(), &LayoutView::itemClicked, this, &CWarnDlg::onItemClicked);
    connect(&m_timer, &QTimer::timeout, this, &CWarnDlg::onTimer);
}

int CWarnDlg::run(const QString& message, const QString& title, const QString& buttonText, QWidget* owner)
{
    // Passing 0 seconds starts no timer.
    return run(message, title, buttonText, 0, owner);
}

int CWarnDlg::run(const QString& message, const QString& title, const QString& buttonText, int seconds, QWidget* owner)
{
    CWarnDlg box(message, title, buttonText, seconds, owner);
    return box.runModal();
}

void CWarnDlg::onItemClicked(int id)
{
    // Only the button and the close cross end the box; other items are ignored.
    if (id == kButton || id == kClose) {
        m_timer.stop();
        endDialog(kResult);
    }
}

void CWarnDlg::onTimer()
{
    m_timer.stop();
    endDialog(kResult);
}
