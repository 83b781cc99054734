/*
 * Implements the prompter by resolving each text and opening the warning or confirmation box.
 * Every public call goes through the gate so the box code runs on the prompter's thread, and the
 * answer comes back in a local that the gate's closure writes.
 */
#include "ui/dialogs/guiprompter.h"

#include "ui/dialogs/suredlg.h"
#include "ui/dialogs/warndlg.h"
#include "ui/kui/uiresources.h"
#include "ui/main/guigate.h"

#include <QThread>
#include <QWidget>

GuiPrompter::GuiPrompter(QObject* parent)
    : QObject(parent)
    , m_gate(new GuiGate(this))
{
}

void GuiPrompter::setOwner(QWidget* owner)
{
    Q_ASSERT(QThread::currentThread() == thread());
    m_owner = owner;
}

QString GuiPrompter::resolve(const Text& text)
{
    // A non-empty literal wins; otherwise the id is looked up in the interface language.
    if (!text.literal.isEmpty())
        return text.literal;
    return UiResources::instance().text(text.id);
}

// The result starts as `closed`, so a call that the gate does not run returns the closed-box
// answer. The closure captures by reference, which holds because the caller waits until it has
// run.
template <typename Result, typename Call> Result GuiPrompter::onGuiThread(Result closed, Call call)
{
    Result result = closed;
    m_gate->run([&] { result = call(); });
    return result;
}

int GuiPrompter::warn(const Text& message, const Text& title, const Text& button, int autoCloseMs)
{
    return onGuiThread(2, [&] { return showWarn(message, title, button, autoCloseMs); });
}

bool GuiPrompter::confirm(const Text& message, const Text& title)
{
    return onGuiThread(false, [&] { return showConfirm(message, title); });
}

int GuiPrompter::showWarn(const Text& message, const Text& title, const Text& button, int autoCloseMs)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The box counts whole seconds; a part of a second rounds up so that a short time still closes it.
    const int seconds = autoCloseMs > 0 ? (autoCloseMs + 999) / 1000 : 0;
    // Example: 1500 ms gives 2 seconds and 1 ms gives 1; zero or less means no auto-close.
    return CWarnDlg::run(resolve(message), resolve(title), resolve(button), seconds, m_owner.data());
}

bool GuiPrompter::showConfirm(const Text& message, const Text& title)
{
    Q_ASSERT(QThread::currentThread() == thread());
    return CSureDlg::run(resolve(message), resolve(title)) == CSureDlg::kYes;
}
