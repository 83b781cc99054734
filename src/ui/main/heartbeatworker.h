#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class UserInformation;

// The heartbeat while a user is logged in: asks the service for the user's task counts at once and
// then once per period until stopped. Stopping wakes the worker out of its wait, so it never waits a
// whole period, and joins it. The worker keeps its own reference to the user.
class HeartbeatWorker
{
public:
    using Query = std::function<void(UserInformation& user)>;

    explicit HeartbeatWorker(std::chrono::milliseconds period = std::chrono::milliseconds(60000));
    ~HeartbeatWorker();
    HeartbeatWorker(const HeartbeatWorker&) = delete;
    HeartbeatWorker& operator=(const HeartbeatWorker&) = delete;

    // Replaces the service query (tests); the default asks for the task counts and ignores them.
    void setQuery(Query query) { m_query = std::move(query); }

    // Stops a running heartbeat, then starts one for user.
    void start(std::shared_ptr<UserInformation> user);
    // Wakes and joins the worker; nothing when none runs.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void initCheckHeartbeat(std::shared_ptr<UserInformation> user);

    const std::chrono::milliseconds m_period;
    Query m_query;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
