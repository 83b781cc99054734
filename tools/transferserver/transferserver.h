#pragma once

#include "chunkstore.h"
#include "connectionpolicy.h"
#include "replycache.h"
#include "transferconnection.h"
#include "workerpool.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class TransferStore;

// The transfer endpoint of the reference service on 127.0.0.1. One event-loop thread accepts the
// clients and moves their bytes without blocking; a few worker threads answer whole requests. However
// many clients connect, the service runs the same few threads, holds at most the policy's number of
// connections and closes those beyond it.
class TransferServer
{
public:
    // folder holds the upload chunks and the assembled recordings.
    TransferServer(TransferStore& store, const QString& folder);
    ~TransferServer();
    TransferServer(const TransferServer&) = delete;
    TransferServer& operator=(const TransferServer&) = delete;

    // Set before listen().
    void setPolicy(const ConnectionPolicy& policy) { m_policy = policy; }

    // port 0 picks a free one; false when the port cannot be had.
    bool listen(quint16 port);
    quint16 port() const { return m_port; }
    void stop();

    TransferFaults& faults() { return m_faults; }
    const TransferCounters& counters() const { return m_counters; }

private:
    using Clock = std::chrono::steady_clock;

    bool openSockets(quint16 port);
    void closeSockets();
    void serve();
    void acceptClients(Clock::time_point now);
    void receiveFrom(TransferConnection& connection, std::vector<char>& scratch, Clock::time_point now);
    void startHandling(TransferConnection& connection);
    void startAnswer(TransferConnection& connection, Clock::time_point now);
    void sendTo(TransferConnection& connection, Clock::time_point now);
    void takeAnswered(Clock::time_point now);
    // Closes the connections that outstayed the policy and sends the delayed answers that are due.
    void checkTimes(Clock::time_point now);
    // Has the loop wait for these events of the connection (none: stop watching it).
    void watch(TransferConnection& connection, std::uint32_t events);
    // The connection is closed once the events at hand have been dealt with, so that its descriptor
    // is not reused by a client accepted among them.
    void closeLater(TransferConnection& connection);
    void wake();
    bool stopping();

    TransferStore& m_store;
    ChunkStore m_chunks;
    ReplyCache m_replies;
    TransferFaults m_faults;
    TransferCounters m_counters;
    TransferContext m_context;
    ConnectionPolicy m_policy;
    int m_listenFd = -1;
    int m_epollFd = -1;
    int m_wakeFd = -1; // eventfd: a worker answered, or stop() was called
    quint16 m_port = 0;
    std::thread m_loopThread;
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<ConnectionLimit> m_limit;
    // Owned by the event loop thread.
    std::unordered_map<int, std::unique_ptr<TransferConnection>> m_connections;
    std::vector<int> m_toClose;
    bool m_acceptPaused = false; // out of descriptors: accepting resumes at the next look at the clocks

    std::mutex m_mutex; // guards the fields below, shared with the workers and stop()
    std::vector<TransferConnection*> m_answered;
    bool m_stopping = false;
};
