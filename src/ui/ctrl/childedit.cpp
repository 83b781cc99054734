/*
 * Restricts a line edit to a page number. A validator accepts up to nine digits. The key and mouse
 * handlers swallow the paste shortcut and middle clicks before the base QLineEdit sees them, and
 * turn Enter into enterPressed.
 */
#include "ui/ctrl/childedit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

CChildEdit::CChildEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Page numbers are small; nine digits keep every typed number inside an int.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
}

void CChildEdit::keyPressEvent(QKeyEvent* event)
{
    // Swallowed here, so no clipboard text reaches the field through the keyboard.
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        return;
    }
    // Return and keypad Enter both give the signal, and the base handler never sees either.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CChildEdit::mousePressEvent(QMouseEvent* event)
{
    // The press is swallowed as well, so the base class starts no middle-button action.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void CChildEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection on X11.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
