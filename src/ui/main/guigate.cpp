/*
 * A worker queues a Call pointing at its work, posts runNext and waits on m_changed. The GUI
 * thread marks the call Done or Skipped; if the gate closes while the call is still Pending, the
 * worker is released as well. Every state change happens under m_mutex and is followed by
 * notify_all.
 */
#include "ui/main/guigate.h"

#include <QThread>

struct GuiGate::Call
{
    enum class State
    {
        Pending,
        Running,
        Done,
        Skipped
    };
    // Stays alive meanwhile: the worker does not return before the call has run or was skipped.
    const std::function<void()>* work = nullptr;
    State state = State::Pending;
};

GuiGate::GuiGate(QObject* parent)
    : QObject(parent)
{
}

GuiGate::~GuiGate()
{
    close();
}

bool GuiGate::run(const std::function<void()>& work)
{
    if (QThread::currentThread() == thread()) {
        if (isClosed())
            return false;
        work();
        return true;
    }
    // Shared because both the queue and the waiting worker hold the call; whichever drops it last
    // frees it.
    auto call = std::make_shared<Call>();
    call->work = &work;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_calls.push_back(call);
    }
    // One posted event per queued call; each runNext takes the oldest call.
    QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this, &call] {
        return call->state == Call::State::Done || call->state == Call::State::Skipped
               || (m_closed && call->state == Call::State::Pending);
    });
    // A call left behind after close is marked Skipped, so when runNext later pops it, it returns
    // without touching work whose owner has left.
    if (call->state == Call::State::Pending)
        call->state = Call::State::Skipped;
    return call->state == Call::State::Done;
}

void GuiGate::runNext()
{
    std::shared_ptr<Call> call;
    {
        std::lock_guard lock(m_mutex);
        if (m_calls.empty())
            return;
        call = m_calls.front();
        m_calls.pop_front();
        if (call->state != Call::State::Pending)
            return;
        // The gate closed between queuing and running, so the call is skipped and its worker
        // woken.
        if (m_closed) {
            call->state = Call::State::Skipped;
            m_changed.notify_all();
            return;
        }
        call->state = Call::State::Running;
    }
    (*call->work)();
    std::lock_guard lock(m_mutex);
    call->state = Call::State::Done;
    m_changed.notify_all();
}

void GuiGate::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

bool GuiGate::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}
