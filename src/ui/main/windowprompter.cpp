/*
 * Passes message boxes and the subject question through the gate; each answer is read after
 * m_gate.run returns, so the lambdas write into locals captured by reference.
 */
#include "ui/main/windowprompter.h"

#include "core/common/log.h"
#include "ui/dialogs/guiprompter.h"
#include "ui/main/guigate.h"

WindowPrompter::WindowPrompter(GuiGate& gate, GuiPrompter& boxes)
    : m_gate(gate)
    , m_boxes(boxes)
{
}

int WindowPrompter::warn(const Text& message, const Text& title, const Text& button, int autoCloseMs)
{
    // If the gate does not run the lambda, 2 is returned.
    int result = 2;
    m_gate.run([&] { result = m_boxes.warn(message, title, button, autoCloseMs); });
    return result;
}

bool WindowPrompter::confirm(const Text& message, const Text& title)
{
    bool result = false;
    m_gate.run([&] { result = m_boxes.confirm(message, title); });
    return result;
}

bool WindowPrompter::askSubject(SubjectInfo& subject, qint64* startTime)
{
    // With no subject dialog set, the import is declined without going through the gate.
    if (!m_subjectDialog) {
        MLOG_DEBUG(QStringLiteral("受检者信息界面不可用"));
        return false;
    }
    bool confirmed = false;
    m_gate.run([&] { confirmed = m_subjectDialog(subject, startTime); });
    return confirmed;
}
