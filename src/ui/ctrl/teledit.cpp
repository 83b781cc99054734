/*
 * Keeps a telephone field that takes only digits and "-". Each typed character is checked against
 * the text it produces: a key that would make the text 14 long is undone silently, and a text that
 * fails typedTextPasses is undone with a warning. When the focus leaves, the whole value must
 * match kTelephone or the user is warned and sent back.
 */
#include "ui/ctrl/teledit.h"

#include "ui/ctrl/fieldpattern.h"

#include <QKeyEvent>

namespace {

// A typed text reaching this length is put back silently.
constexpr qsizetype kTooLong = 14;

// The alternation keeps its empty branch ("||"): with it any nine consecutive digits pass, which lets
// mobile numbers of every range through.
const char* const kTelephone = "^0\\d{3,3}-[0-9]{8,8}|0\\d{3,3}-[0-9]{7,7}|0\\d{2,2}-[0-9]{8,8}|"
                               "((11[0-9]|12[0-9]|13[0-9]|14[0-9]|15[0-9]|16[0-9]||17[0-9]|18[0-9]|19[0-9]|"
                               "20[0-9]|21[0-9]|22[0-9]|23[0-9]|24[0-9]|25[0-9]|26[0-9]|27[0-9]|28[0-9])"
                               "\\d{9,9})";

} // namespace

CTelEdit::CTelEdit(Prompter* prompter, QWidget* parent)
    : COwnerEdit(prompter, parent)
{
}

bool CTelEdit::getTelephone(QString& telephone) const
{
    telephone = readText();
    return true;
}

bool CTelEdit::typedTextPasses(const QString& text)
{
    switch (text.size()) {
    case 1:
        // Only a first character is checked here: the single characters 0 to 5 pass, while 6 to 9
        // and "-" fail.
        return FieldPattern::found(QStringLiteral("^0|1|2|3|4|5$"), text);
    case 12:
        // At length 12, a four-digit area code with seven digits passes, such as "0101-1234567",
        // as does a three-digit code with eight digits.
        return FieldPattern::found(QStringLiteral("^0\\d{3,3}-[0-9]{7,7}|0\\d{2,2}-[0-9]{8,8}$"), text);
    case 13:
        return FieldPattern::found(QStringLiteral("^0\\d{3,3}-[0-9]{8,8}$"), text);
    default:
        break;
    }
    // Other lengths pass while typing; the full check waits for focusOutEvent.
    return true;
}

bool CTelEdit::isTelephone(const QString& text)
{
    return FieldPattern::found(QString::fromLatin1(kTelephone), text);
}

void CTelEdit::keyPressEvent(QKeyEvent* event)
{
    const KeyKind kind = classify(event);
    if (kind == KeyKind::Other) {
        if (!bypassesChecks(event))
            COwnerEdit::keyPressEvent(event);
        return;
    }
    m_warned = false;
    event->accept();
    if (kind == KeyKind::Character) {
        const QChar c = event->text().at(0);
        // Other characters are swallowed without a warning.
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')))
            return;
    }
    // Taken before the edit so that a rejected key can put the text back as it was.
    const Snapshot before = snapshot();
    COwnerEdit::keyPressEvent(event);
    // Deletions and other non-character keys are applied unchecked.
    if (kind != KeyKind::Character)
        return;
    const QString now = text();
    if (now.size() >= kTooLong) {
        restore(before);
        return;
    }
    if (!typedTextPasses(now)) {
        m_warned = true;
        restore(before);
        warn(kWarning);
    }
}

void CTelEdit::focusOutEvent(QFocusEvent* event)
{
    COwnerEdit::focusOutEvent(event);
    const QString value = readText();
    // A key that has just warned stops a second warning for the same mistake when the focus
    // leaves.
    const bool justWarned = m_warned;
    m_warned = false;
    if (!value.isEmpty() && !isTelephone(value) && !justWarned && leftByUser(event))
        warnAndTakeFocusBack(kWarning);
}
