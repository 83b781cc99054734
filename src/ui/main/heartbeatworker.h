#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <thread>

class UserInformation;

// The heartbeat while a user is logged in: asks the service for the user's task counts at once and
// then once per period until stopped. Stopping never waits: it wakes the worker out of its wait and
// leaves a query that is still on its way to end by itself (the service may not answer for a long
// time); the thread is collected later, at the latest when this object goes. Each worker keeps its own
// reference to its user and its own copy of the query, so a late reply touches nothing that logout
// released. GUI thread only.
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
    // Asks the running heartbeat to end and returns at once.
    void stop();
    // A heartbeat runs (started and not stopped).
    bool isRunning() const { return m_current != nullptr; }
    // No worker thread is left, not even a stopped one still waiting for its reply.
    bool isIdle();

private:
    struct Run;
    struct Worker
    {
        std::shared_ptr<Run> run;
        std::jthread thread;
    };

    static void initCheckHeartbeat(std::stop_token stop, const std::shared_ptr<Run>& run, const Query& query,
                                   const std::shared_ptr<UserInformation>& user);
    // Joins the stopped workers that have ended.
    void collect();

    const std::chrono::milliseconds m_period;
    Query m_query;
    Worker* m_current = nullptr; // in m_workers
    // Last: destroying it asks every worker to stop and joins it.
    std::list<Worker> m_workers;
};
