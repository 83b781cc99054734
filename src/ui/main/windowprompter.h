#pragma once

#include "core/import/importprompter.h"

#include <functional>

class GuiGate;
class GuiPrompter;

// The message boxes and the subject question of the main window's workers (account workers, import
// worker), shown on the GUI thread through the window's gate: once the window is going away they
// answer at once (a warning 2, a question "no") instead of waiting for the GUI thread.
class WindowPrompter final : public ImportPrompter
{
public:
    using SubjectDialog = std::function<bool(SubjectInfo& subject, qint64* startTime)>;

    WindowPrompter(GuiGate& gate, GuiPrompter& boxes);

    // The subject dialog (GUI thread); while none is set the import is declined.
    void setSubjectDialog(SubjectDialog dialog) { m_subjectDialog = std::move(dialog); }

    int warn(const Text& message, const Text& title, const Text& button, int autoCloseMs) override;
    bool confirm(const Text& message, const Text& title) override;

    bool askSubject(SubjectInfo& subject, qint64* startTime) override;

private:
    GuiGate& m_gate;
    GuiPrompter& m_boxes;
    SubjectDialog m_subjectDialog;
};
