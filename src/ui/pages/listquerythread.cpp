/*
 * Runs one list query at a time on a std::jthread and posts its result back to the context's
 * thread. start launches at once or, while a discarded query still runs, parks the job in
 * m_waiting. finished either drops a discarded result and launches the parked job, or clears the
 * wanted flag and calls done.
 */
#include "ui/pages/listquerythread.h"

#include "core/service/apiconnect.h"

#include <utility>

ListQueryThread::ListQueryThread(QObject* context)
    : m_context(context)
{
}

ListQueryThread::~ListQueryThread()
{
    if (m_thread.joinable()) {
        if (m_threadBusy) {
            // Running service requests are cancelled only while a query is under way, so the join
            // below does not wait for them.
            ApiCancelRunning();
        }
        m_thread.join();
    }
}

bool ListQueryThread::start(Query query, Done done)
{
    if (m_wanted || !m_context) {
        return false;
    }
    m_wanted = true;
    Job job{std::move(query), std::move(done)};
    if (m_threadBusy) {
        // The job is launched by the discarded run's finished call.
        m_waiting = std::move(job);
        return true;
    }
    launch(std::move(job));
    return true;
}

void ListQueryThread::discard()
{
    m_wanted = false;
    m_waiting.reset();
    m_runningDiscarded = m_threadBusy;
}

void ListQueryThread::launch(Job job)
{
    // The previous thread has delivered its result, which was its last act.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_threadBusy = true;
    m_runningDiscarded = false;
    QObject* context = m_context;
    m_thread = std::jthread([this, context, job = std::move(job)] {
        const int result = job.query();
        // The queued call is tied to context, so Qt does not make it once the page is destroyed.
        QMetaObject::invokeMethod(
            context, [this, done = job.done, result] { finished(done, result); }, Qt::QueuedConnection);
    });
}

void ListQueryThread::finished(const Done& done, int result)
{
    m_threadBusy = false;
    // exchange reads and clears the discard mark in one step.
    if (std::exchange(m_runningDiscarded, false)) {
        if (m_waiting) {
            Job job = std::move(*m_waiting);
            m_waiting.reset();
            launch(std::move(job));
        }
        return;
    }
    m_wanted = false;
    done(result);
}
