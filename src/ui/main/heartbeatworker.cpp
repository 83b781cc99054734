#include "ui/main/heartbeatworker.h"

#include "core/common/log.h"
#include "core/data/userinformation.h"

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
}

void HeartbeatWorker::start(std::shared_ptr<UserInformation> user)
{
    stop();
    m_stop = false;
    m_thread = std::thread(&HeartbeatWorker::initCheckHeartbeat, this, std::move(user));
}

void HeartbeatWorker::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void HeartbeatWorker::initCheckHeartbeat(std::shared_ptr<UserInformation> user)
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        lock.unlock();
        MLOG_INFO(QStringLiteral("Heartbeat"));
        if (user)
            m_query(*user);
        lock.lock();
        m_wake.wait_for(lock, m_period, [this] { return m_stop; });
    }
    MLOG_INFO(QStringLiteral("Heartbeat Over"));
}
