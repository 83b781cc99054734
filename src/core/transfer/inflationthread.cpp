/*
 * Runs one worker thread that waits on a single condition variable for a handed-off reply or a
 * stop. start() publishes the reply and clears m_done, the worker calls finish() outside the lock,
 * and wait() blocks until the worker stores the result and sets m_done.
 */
#include "core/transfer/inflationthread.h"

#include "core/transfer/inflatingreply.h"

#include <utility>

InflationThread::InflationThread()
    : m_thread(&InflationThread::work, this)
{
}

InflationThread::~InflationThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void InflationThread::start(InflatingReply& reply)
{
    {
        const std::lock_guard lock(m_mutex);
        m_reply = &reply;
        m_done = false;
    }
    m_changed.notify_all();
}

int InflationThread::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done; });
    return m_result;
}

void InflationThread::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_reply != nullptr; });
        if (m_stopping) {
            return;
        }
        // Taking the pointer also clears it, so the worker never finishes the same reply twice
        // after it waits again.
        InflatingReply* reply = std::exchange(m_reply, nullptr);
        lock.unlock();
        const int result = reply->finish();
        lock.lock();
        m_result = result;
        m_done = true;
        m_changed.notify_all();
    }
}
