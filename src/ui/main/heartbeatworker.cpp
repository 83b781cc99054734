/*
 * Runs a periodic task query for one user on a jthread. start asks the current worker to stop
 * without waiting for it, keeps it in m_workers until its Run flags ended, and starts a new one.
 * collect joins and removes finished workers, so isIdle is true only once every started thread has
 * returned.
 */
#include "ui/main/heartbeatworker.h"

#include "core/common/log.h"
#include "core/data/userinformation.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

struct HeartbeatWorker::Run
{
    explicit Run(std::chrono::milliseconds period)
        : period(period)
    {
    }

    const std::chrono::milliseconds period;
    std::mutex mutex;
    std::condition_variable_any wake; // woken by a stop request
    std::atomic<bool> ended{false};
};

HeartbeatWorker::HeartbeatWorker(std::chrono::milliseconds period)
    : m_period(period)
    , m_query([](UserInformation& user) {
        // The counts and message are thrown away; only the call to the service is made.
        int uploads = 0;
        int downloads = 0;
        int reports = 0;
        QString message;
        user.taskQuery(uploads, downloads, reports, message);
    })
{
}

HeartbeatWorker::~HeartbeatWorker() = default;

void HeartbeatWorker::start(std::shared_ptr<UserInformation> user)
{
    // The old thread is asked to stop but is not joined, so start does not wait for a query in
    // progress.
    stop();
    collect();
    Worker& worker = m_workers.emplace_back();
    worker.run = std::make_shared<Run>(m_period);
    // Because initCheckHeartbeat takes a stop_token first, jthread passes its own token; run, the
    // query and user are copied into the new thread.
    worker.thread = std::jthread(&HeartbeatWorker::initCheckHeartbeat, worker.run, m_query, std::move(user));
    m_current = &worker;
}

void HeartbeatWorker::stop()
{
    if (m_current == nullptr)
        return;
    // Only a request: the thread leaves its wait at once, or after its current query, and is
    // joined later by collect.
    m_current->thread.request_stop();
    m_current = nullptr;
    collect();
}

bool HeartbeatWorker::isIdle()
{
    collect();
    return m_workers.empty();
}

void HeartbeatWorker::collect()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->run->ended.load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void HeartbeatWorker::initCheckHeartbeat(std::stop_token stop, const std::shared_ptr<Run>& run, const Query& query,
                                         const std::shared_ptr<UserInformation>& user)
{
    // The mutex belongs to this run alone and is held only while waiting, as wait_for requires.
    std::unique_lock lock(run->mutex);
    while (!stop.stop_requested()) {
        lock.unlock();
        MLOG_INFO(QStringLiteral("Heartbeat"));
        if (user)
            query(*user);
        lock.lock();
        // The predicate is always false, so the wait ends only on the timeout or a stop request;
        // with a 30 s period the thread queries, sleeps up to 30 s, then checks stop.
        run->wake.wait_for(lock, stop, run->period, [] { return false; });
    }
    MLOG_INFO(QStringLiteral("Heartbeat Over"));
    // Set as the very last step, so collect joins only threads that are about to return.
    run->ended.store(true);
}
