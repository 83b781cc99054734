#pragma once

#include <QLineEdit>

class Prompter;

// The base of the program's text fields: a hint shown while the field is empty and has no focus, the
// fields' look (bold interface face, dark grey text, a one-pixel frame), no pasting (keys, middle
// button, context menu or drop). Derived fields restrict typing and check the value when it loses
// the focus; their warnings go through the prompter given at construction (null: none shown).
class COwnerEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit COwnerEdit(Prompter* prompter, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    QString hint() const { return m_hint; }

    // The text; a field that still shows its hint (or whose text equals it) reads as empty.
    // Returns the number of characters read.
    int readText(QString& text) const;
    QString readText() const;
    void setFieldText(const QString& text);

    // Background: invalid = the system window colour. Frame: invalid = none.
    void setBackgroundColour(const QColor& colour);
    void setFrameColour(const QColor& colour);

    static const QColor kDisabledBackground;

Q_SIGNALS:
    // The field gained the focus (the page or dialog learns which field is being edited).
    void focusGained();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // What one key press means to a field that restricts typing.
    enum class KeyKind
    {
        Character,
        Backspace,
        Copy,
        Other
    };
    static KeyKind classify(const QKeyEvent* event);
    // True for fields that check every typed character: text committed by an input method then
    // arrives as one key press per character.
    virtual bool checksTyping() const { return false; }
    // Keys that would edit the text around the checks (cut, undo, redo) in a checking field.
    static bool bypassesChecks(const QKeyEvent* event);

    struct Snapshot
    {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& state);

    // The warning box with the fields' title and button.
    void warn(int stringId);
    // A warning on losing the focus is shown only while the field's window is the active one and the
    // focus left because the user moved it inside that window.
    bool leftByUser(const QFocusEvent* event) const;
    // Once the focus change is done: warns and takes the focus back.
    void warnAndTakeFocusBack(int stringId);

    // Set when a keystroke check has just warned, so that leaving the field does not warn twice.
    bool m_warned = false;

private:
    void updateHint();
    void updateLook();

    Prompter* m_prompter;
    QString m_hint;
    QColor m_background;
    QColor m_frame;
};
