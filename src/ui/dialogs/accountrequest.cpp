#include "ui/dialogs/accountrequest.h"

AccountRequest::AccountRequest(QObject* receiver)
    : m_receiver(receiver)
{
}

AccountRequest::~AccountRequest() = default;

bool AccountRequest::start(Operation operation, Done done)
{
    if (m_running.exchange(true))
        return false;
    // The previous request has handed its result over and is ending; collect it before reusing the handle.
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::jthread([this, operation = std::move(operation), done = std::move(done)] {
        const Result result = operation();
        // The receiver outlives this thread (its owner joins it), so it can take the call; Qt drops the
        // call if the receiver is destroyed before its event loop delivers it.
        QMetaObject::invokeMethod(
            m_receiver,
            [this, done, result] {
                m_running.store(false);
                done(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}
