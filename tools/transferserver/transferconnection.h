#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <optional>

class ChunkStore;
class ReplyCache;
class TransferStore;

// Switches that let tests interrupt transfers.
struct TransferFaults
{
    std::atomic<int> dropAfterChunks{-1}; // close the connection, unanswered, on the K-th chunk from now
    std::atomic<bool> failFlag{false};    // answer every request with flag 1
    std::atomic<int> delayMs{0};          // wait before each answer
};

// Counters the tests read.
struct TransferCounters
{
    std::atomic<int> chunksReceived{0};
    std::atomic<int> readRequests{0};
    std::atomic<int> refusedTokens{0};
};

// One client connection: strict request-reply until the client closes, a request is refused or the
// client makes no progress for the idle time-out (sends nothing, stops halfway through a request, or
// stops reading an answer). Buffers exist only while a request is handled, so a waiting connection
// costs its thread and little else.
class TransferConnection
{
public:
    TransferConnection(int fd, TransferStore& store, ChunkStore& chunks, ReplyCache& replies, TransferFaults& faults,
                       TransferCounters& counters, std::chrono::milliseconds idleTimeout);
    void run();

private:
    bool readExactly(char* data, qsizetype length);
    bool sendAll(const QByteArray& data);
    // Answers one request whose header has arrived; false ends the connection.
    bool handleRequest(const QByteArray& header, bool first);
    // Sends the header and the compressed body.
    bool answer(const QByteArray& body, bool success);
    // Returns the reply content, or nothing to refuse the request.
    std::optional<QByteArray> handleUpload(const QByteArray& dataId, const QByteArray& content);
    // Returns the compressed reply body, or nothing to refuse the request.
    std::optional<QByteArray> handleRead(const QByteArray& dataId, const QByteArray& content);

    int m_fd;
    TransferStore& m_store;
    ChunkStore& m_chunks;
    ReplyCache& m_replies;
    TransferFaults& m_faults;
    TransferCounters& m_counters;
    std::chrono::milliseconds m_idleTimeout;
    QByteArray m_tokenField;
};
