#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

class ChunkStore;
class ReplyCache;
class TransferStore;

// Switches that let tests interrupt transfers.
struct TransferFaults
{
    std::atomic<int> dropAfterChunks{-1}; // close the connection, unanswered, on the K-th chunk from now
    // Close every connection, unanswered, on its own K-th chunk (-1: never): a network that keeps dropping.
    std::atomic<int> dropEachConnectionAt{-1};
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

// What a connection's requests are answered from, shared by all connections.
struct TransferContext
{
    TransferStore& store;
    ChunkStore& chunks;
    ReplyCache& replies;
    TransferFaults& faults;
    TransferCounters& counters;
};

// One client connection: strict request-reply until the client closes or a request is refused. The
// server's event loop moves the bytes without blocking (receive, send) and a worker answers each whole
// request (handleRequest); the two never hold the connection at the same time. A waiting connection
// holds no buffer, and a request being received holds only the bytes that have arrived.
class TransferConnection
{
public:
    enum class Phase
    {
        Receiving, // waiting for, or in the middle of, a request
        Handling,  // a worker is answering it
        Answering  // the answer is being sent
    };

    TransferConnection(int fd, const TransferContext& context);
    ~TransferConnection();
    TransferConnection(const TransferConnection&) = delete;
    TransferConnection& operator=(const TransferConnection&) = delete;

    int fd() const { return m_fd; }

    // Reads what the socket holds, through scratch. False when the client closed or failed, or
    // announced a body larger than any request.
    bool receive(char* scratch, qsizetype scratchSize);
    // A whole request (header and body) has arrived and waits to be answered.
    bool hasWholeRequest() const;
    // On a worker: answers the request at the front of what arrived.
    void handleRequest();
    // Writes what the socket takes of the answer. False when the client failed.
    bool send();
    bool answerSent() const { return m_sent == m_answer.size(); }
    bool hasAnswer() const { return !m_answer.isEmpty(); }
    qsizetype receivedBytes() const { return m_received.size(); }
    qsizetype sentBytes() const { return m_sent; }
    // The answer was the last of this connection (a refused token, a dropped chunk).
    bool endsAfterAnswer() const { return m_endAfterAnswer; }
    // Ready for the next request, keeping what has arrived of it already.
    void nextRequest();

    // Kept by the event loop only.
    Phase phase = Phase::Receiving;
    std::chrono::steady_clock::time_point lastProgress;
    // When the client began sending the current request, or reading its answer.
    std::chrono::steady_clock::time_point exchangeStart;
    // When a delayed answer may be sent.
    std::chrono::steady_clock::time_point answerDue;
    std::uint32_t watchedEvents = 0;
    bool closing = false;

private:
    // Returns the answer message, or nothing to end the connection unanswered.
    std::optional<QByteArray> answerRequest(const QByteArray& header, const QByteArray& body);
    // The header and the compressed body.
    QByteArray answer(const QByteArray& body, bool success) const;
    // Returns the reply content, or nothing to refuse the request.
    std::optional<QByteArray> handleUpload(const QByteArray& dataId, const QByteArray& content);
    // Returns the compressed reply body, or nothing to refuse the request.
    std::optional<QByteArray> handleRead(const QByteArray& dataId, const QByteArray& content);

    int m_fd;
    TransferContext m_context;
    QByteArray m_received;
    QByteArray m_answer;
    qsizetype m_sent = 0;
    int m_chunksOnConnection = 0;
    bool m_endAfterAnswer = false;
    bool m_first = true;
    QByteArray m_tokenField;
};
