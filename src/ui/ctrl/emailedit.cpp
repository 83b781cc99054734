/*
 * Checks an e-mail field against one pattern. getEmail accepts empty or matching text. Leaving the
 * field with non-matching text warns and takes the focus back.
 */
#include "ui/ctrl/emailedit.h"

#include "ui/ctrl/fieldpattern.h"

CEMailEdit::CEMailEdit(Prompter* prompter, QWidget* parent)
    : COwnerEdit(prompter, parent)
{
}

bool CEMailEdit::isEmail(const QString& text)
{
    return FieldPattern::found(
        QStringLiteral("^(?:[a-zA-Z0-9]+[_\\-\\+\\.]?)*[a-zA-Z0-9]+@(?:([a-zA-Z0-9]+[_\\-]?)*[a-zA-Z0-9]+\\.)+"
                       "([a-zA-Z]{2,})+$"),
        text);
}

bool CEMailEdit::getEmail(QString& email) const
{
    const QString value = readText();
    if (value.isEmpty() || isEmail(value)) {
        email = value;
        return true;
    }
    email.clear();
    return false;
}

void CEMailEdit::focusOutEvent(QFocusEvent* event)
{
    COwnerEdit::focusOutEvent(event);
    const QString value = readText();
    // Empty text never warns; a bad address warns only when leftByUser reports that the user moved
    // the focus.
    if (!value.isEmpty() && !isEmail(value) && leftByUser(event))
        warnAndTakeFocusBack(kWarning);
}
