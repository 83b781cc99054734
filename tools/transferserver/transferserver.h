#pragma once

#include "chunkstore.h"
#include "replycache.h"
#include "transferconnection.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TransferStore;

// The transfer endpoint of the reference service on 127.0.0.1: one thread per connection, all joined
// by stop() or the destructor.
class TransferServer
{
public:
    // folder holds the upload chunks and the assembled recordings.
    TransferServer(TransferStore& store, const QString& folder);
    ~TransferServer();
    TransferServer(const TransferServer&) = delete;
    TransferServer& operator=(const TransferServer&) = delete;

    // A client that makes no progress for this long (sends nothing, stops halfway through a request or
    // stops reading an answer) loses its connection. Set before listen().
    static constexpr std::chrono::milliseconds DefaultIdleTimeout{60000};
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    // port 0 picks a free one; false when the port cannot be had.
    bool listen(quint16 port);
    quint16 port() const { return m_port; }
    void stop();

    TransferFaults& faults() { return m_faults; }
    const TransferCounters& counters() const { return m_counters; }

private:
    void acceptLoop();
    void reapFinishedClients();

    struct Client
    {
        std::thread thread;
        int fd = -1; // -1 once the connection has ended and closed its socket
    };

    TransferStore& m_store;
    ChunkStore m_chunks;
    ReplyCache m_replies;
    TransferFaults m_faults;
    TransferCounters m_counters;
    std::chrono::milliseconds m_idleTimeout = DefaultIdleTimeout;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Client>> m_clients;
};
