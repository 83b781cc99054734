#pragma once

#include "core/common/prompter.h"

#include <QList>
#include <QMutex>

// A prompter for tests: records every request and answers confirmations with a preset answer.
// Safe to call from any thread.
class RecordingPrompter final : public Prompter
{
public:
    struct Request
    {
        bool confirmation = false;
        Text message;
        Text title;
        Text button;
        int autoCloseMs = 0;
    };

    int warn(const Text& message, const Text& title, const Text& button, int autoCloseMs) override;
    bool confirm(const Text& message, const Text& title) override;

    void setConfirmAnswer(bool answer);
    QList<Request> requests() const;
    // The message ids of the warnings so far, in order.
    QList<int> warningIds() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<Request> m_requests;
    bool m_answer = true;
};
