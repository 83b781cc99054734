/*
 * Implements the base text field. The look is rebuilt as a style sheet from the background and
 * frame colours. The hint is shown as placeholder text only while the field lacks the focus, and
 * the paste routes handled here are swallowed. Derived checking fields get their tools here as
 * well. classify and bypassesChecks sort key presses, snapshot and restore undo a rejected edit,
 * and warn and warnAndTakeFocusBack show warnings through the prompter. In checking fields,
 * input-method commits are replayed through keyPressEvent one character at a time.
 */
#include "ui/ctrl/owneredit.h"

#include "core/common/prompter.h"
#include "ui/kui/uiresources.h"

#include <QKeyEvent>
#include <QTimer>

const QColor COwnerEdit::kDisabledBackground(0xD3, 0xD7, 0xD4);

COwnerEdit::COwnerEdit(Prompter* prompter, QWidget* parent)
    : QLineEdit(parent)
    , m_prompter(prompter)
    , m_background(Qt::white)
    , m_frame(0x7F, 0x9D, 0xB9)
{
    QFont font(UiResources::instance().fontFace());
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    // With no context menu and no drops, pasting is left to keys and the middle button, both
    // caught below.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    updateLook();
}

void COwnerEdit::setHint(const QString& hint)
{
    m_hint = hint;
    updateHint();
}

int COwnerEdit::readText(QString& text) const
{
    text = readText();
    // The count is that of the text read, so a field showing its hint gives 0.
    return static_cast<int>(text.size());
}

QString COwnerEdit::readText() const
{
    const QString value = text();
    // A text equal to the hint reads as empty, even if the user typed it.
    if (!m_hint.isEmpty() && value == m_hint)
        return {};
    return value;
}

void COwnerEdit::setFieldText(const QString& text)
{
    setText(text);
    updateHint();
}

void COwnerEdit::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    updateLook();
}

void COwnerEdit::setFrameColour(const QColor& colour)
{
    m_frame = colour;
    updateLook();
}

void COwnerEdit::updateLook()
{
    QString sheet = QStringLiteral("QLineEdit{color:#3F3F3F;padding-left:2px;lineedit-password-character:42;");
    // An invalid colour leaves the background out, so the style's own colour applies.
    if (m_background.isValid())
        sheet += QStringLiteral("background-color:%1;").arg(m_background.name());
    sheet +=
        m_frame.isValid() ? QStringLiteral("border:1px solid %1;").arg(m_frame.name()) : QStringLiteral("border:none;");
    sheet += QLatin1Char('}');
    setStyleSheet(sheet);
}

void COwnerEdit::updateHint()
{
    // The placeholder is cleared while the field has the focus, so the hint disappears as soon as
    // the field gains it.
    setPlaceholderText(hasFocus() ? QString() : m_hint);
}

void COwnerEdit::focusInEvent(QFocusEvent* event)
{
    updateHint();
    Q_EMIT focusGained();
    QLineEdit::focusInEvent(event);
}

void COwnerEdit::focusOutEvent(QFocusEvent* event)
{
    // The base runs first so that hasFocus() is already false when the hint is updated.
    QLineEdit::focusOutEvent(event);
    updateHint();
}

void COwnerEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    updateHint();
}

void COwnerEdit::keyPressEvent(QKeyEvent* event)
{
    // The paste key is accepted and dropped, so it goes no further.
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void COwnerEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!checksTyping()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Composition text is not shown in a checking field; each committed character is checked as if
    // typed.
    const QString committed = event->commitString();
    event->accept();
    for (const QChar c : committed) {
        // Key_unknown with the character as its text lets classify treat it as a typed Character.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        keyPressEvent(&key);
    }
}

void COwnerEdit::mousePressEvent(QMouseEvent* event)
{
    // The middle button pastes the selection on X11.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void COwnerEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

COwnerEdit::KeyKind COwnerEdit::classify(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace)
        return KeyKind::Backspace;
    if (event->matches(QKeySequence::Copy))
        return KeyKind::Copy;
    const QString text = event->text();
    // With Ctrl, Alt or Meta held, a key counts as a command even when it carries printable text.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && text.size() >= 1 && text.at(0).isPrint())
        return KeyKind::Character;
    return KeyKind::Other;
}

bool COwnerEdit::bypassesChecks(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
           || event->matches(QKeySequence::Paste);
}

COwnerEdit::Snapshot COwnerEdit::snapshot() const
{
    Snapshot state;
    state.text = text();
    state.cursor = cursorPosition();
    state.selectionStart = selectionStart();
    state.selectionLength = static_cast<int>(selectedText().size());
    return state;
}

void COwnerEdit::restore(const Snapshot& state)
{
    setText(state.text);
    // A selection is restored in preference to a bare cursor position.
    if (state.selectionStart >= 0 && state.selectionLength > 0)
        setSelection(state.selectionStart, state.selectionLength);
    else
        setCursorPosition(state.cursor);
}

void COwnerEdit::warn(int stringId)
{
    // Without a prompter the warning is skipped.
    if (m_prompter)
        m_prompter->warn(Prompter::Text::ofId(stringId), Prompter::Text::ofId(Prompter::kTitleNotice),
                         Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

bool COwnerEdit::leftByUser(const QFocusEvent* event) const
{
    const Qt::FocusReason reason = event->reason();
    // Focus lost to another window or to a popup is not a move the user made inside the window.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    return window()->isActiveWindow();
}

void COwnerEdit::warnAndTakeFocusBack(int stringId)
{
    // The zero-delay timer runs the warning and the refocus after Qt has finished the current
    // focus change, instead of inside the focus-out handler.
    QTimer::singleShot(0, this, [this, stringId] {
        warn(stringId);
        setFocus(Qt::OtherFocusReason);
    });
}
