/*
 * Keeps the texts of the last warning instead of showing a box, and later draws them as the
 * program's warning box. Clearing the message after each save empties the store until another
 * warning arrives.
 */
#include "keptwarning.h"

#include "ui/dialogs/warndlg.h"
#include "ui/kui/uiresources.h"

#include <QDir>

namespace {

QString textOf(const Prompter::Text& text)
{
    // A Text that carries a literal is used as it is; otherwise its id is looked up in the loaded
    // resources.
    return text.literal.isEmpty() ? UiResources::instance().text(text.id) : text.literal;
}

} // namespace

int KeptWarning::warn(const Text& message, const Text& title, const Text& button, int)
{
    m_message = textOf(message);
    m_title = textOf(title);
    m_button = textOf(button);
    // Every warning is answered with 2 without anything being shown.
    return 2;
}

bool KeptWarning::save(const QString& folder, const QString& prefix, const QString& name)
{
    if (isEmpty())
        return false;
    CWarnDlg box(m_message, m_title, m_button, 0);
    const bool saved =
        box.grab().save(QDir(folder).filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png")));
    // Only the message is cleared, which is what isEmpty checks, so a second save without a new
    // warning returns false. The title and button stay until the next warn overwrites them.
    m_message.clear();
    return saved;
}
