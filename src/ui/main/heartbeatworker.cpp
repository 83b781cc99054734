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
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> ended {false};
};

HeartbeatWorker::HeartbeatWorker(std::chrono::milliseconds period)
    : m_period(period)
    , m_query([](UserInformation& user) {
        int uploads = 0;
        int downloads = 0;
        int reports = 0;
        QString message;
        user.taskQuery(uploads, downloads, reports, message);
    })
{
}

HeartbeatWorker::~HeartbeatWorker()
{
    stop();
    for (Worker& worker : m_workers)
        worker.thread.join();
}

void HeartbeatWorker::start(std::shared_ptr<UserInformation> user)
{
    stop();
    collect();
    m_current = std::make_shared<Run>(m_period);
    Worker& worker = m_workers.emplace_back();
    worker.run = m_current;
    worker.thread = std::thread(&HeartbeatWorker::initCheckHeartbeat, m_current, m_query, std::move(user));
}

void HeartbeatWorker::stop()
{
    if (!m_current)
        return;
    {
        std::lock_guard lock(m_current->mutex);
        m_current->stop = true;
    }
    m_current->wake.notify_all();
    m_current.reset();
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

void HeartbeatWorker::initCheckHeartbeat(const std::shared_ptr<Run>& run, const Query& query,
                                         const std::shared_ptr<UserInformation>& user)
{
    std::unique_lock lock(run->mutex);
    while (!run->stop) {
        lock.unlock();
        MLOG_INFO(QStringLiteral("Heartbeat"));
        if (user)
            query(*user);
        lock.lock();
        run->wake.wait_for(lock, run->period, [&run] { return run->stop; });
    }
    MLOG_INFO(QStringLiteral("Heartbeat Over"));
    run->ended.store(true);
}
