#pragma once

#include "core/common/prompter.h"

#include <QObject>
#include <QPointer>

class GuiGate;
class QWidget;

// The prompter of the desktop program: shows the program's message boxes on the GUI thread. A call
// from another thread is carried to the GUI thread through a gate of its own, and the calling thread
// waits until the user has answered; a call on the GUI thread runs directly. Once the prompter is
// going away, waiting callers get the answer of a closed box (2, "no"). Create it on the GUI thread.
class GuiPrompter final : public QObject, public Prompter
{
    Q_OBJECT
public:
    explicit GuiPrompter(QObject* parent = nullptr);

    // The window that owns the boxes (may be null; may die first).
    void setOwner(QWidget* owner);

    int warn(const Text& message, const Text& title, const Text& button, int autoCloseMs) override;
    bool confirm(const Text& message, const Text& title) override;

    // The text of a prompt text in the current interface language.
    static QString resolve(const Text& text);

private:
    int showWarn(const Text& message, const Text& title, const Text& button, int autoCloseMs);
    bool showConfirm(const Text& message, const Text& title);
    template <typename Result, typename Call> Result onGuiThread(Result closed, Call call);

    GuiGate* m_gate;
    QPointer<QWidget> m_owner;
};
