/*
 * Filters the whole-number field's key presses: each classified key is applied to the text and
 * then undone from a snapshot if the result starts with zero or goes past the maximum.
 */
#include "ui/ctrl/intedit.h"

#include <QKeyEvent>

CIntEdit::CIntEdit(Prompter* prompter, QWidget* parent)
    : COwnerEdit(prompter, parent)
{
}

void CIntEdit::setMaximum(int maximum, int warningId)
{
    m_maximum = maximum;
    m_maximumWarning = warningId;
}

void CIntEdit::keyPressEvent(QKeyEvent* event)
{
    const KeyKind kind = classify(event);
    if (kind == KeyKind::Other) {
        if (!bypassesChecks(event))
            COwnerEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (kind == KeyKind::Character) {
        const QChar c = event->text().at(0);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    }
    const Snapshot before = snapshot();
    COwnerEdit::keyPressEvent(event);
    // Backspace is checked too, so deleting the 1 of "105" leaves "05" and is rolled back; a lone
    // "0" is refused the same way.
    if (text().startsWith(QLatin1Char('0'))) {
        restore(before);
        return;
    }
    if (!m_maximum || text().isEmpty())
        return;
    // Digits only: a text that does not convert is too long for any int.
    bool converted = false;
    const int value = text().toInt(&converted);
    // With maximum 100 and text "10", typing 5 gives 105, which is undone before the warning
    // shows.
    if (!converted || value > *m_maximum) {
        restore(before);
        warn(m_maximumWarning);
    }
}
