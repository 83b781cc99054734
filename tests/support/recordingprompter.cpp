/*
 * Test double for Prompter: each warn and confirm call is appended, under one mutex, to a list the
 * test reads back in call order.
 */
#include "support/recordingprompter.h"

#include <QMutexLocker>

int RecordingPrompter::warn(const Text& message, const Text& title, const Text& button, int autoCloseMs)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append({false, message, title, button, autoCloseMs});
    // Every warning answers the fixed value 2.
    return 2;
}

bool RecordingPrompter::confirm(const Text& message, const Text& title)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append({true, message, title, {}, 0});
    // Confirmations answer what setConfirmAnswer last set, true until it is called.
    return m_answer;
}

void RecordingPrompter::setConfirmAnswer(bool answer)
{
    QMutexLocker lock(&m_mutex);
    m_answer = answer;
}

QList<RecordingPrompter::Request> RecordingPrompter::requests() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so the caller can read it while other threads keep recording.
    return m_requests;
}

QList<int> RecordingPrompter::warningIds() const
{
    QMutexLocker lock(&m_mutex);
    QList<int> ids;
    for (const Request& request : m_requests) {
        if (!request.confirmation)
            ids.append(request.message.id);
    }
    return ids;
}

void RecordingPrompter::clear()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}
