#pragma once

#include "core/service/transportfailure.h"
#include "core/transfer/transferprotocol.h"

#include <QString>

#include <chrono>
#include <memory>

class InflatingReply;
class WorkDeadline;

// One transfer connection, owned and used by one transfer thread: a strict request-reply conversation
// of 64-byte headers and zlib bodies. The header buffer lives as long as the connection because every
// request repeats bytes 0-55 of the previous reply's header (the token field).
class TransferSocket
{
public:
    TransferSocket();
    ~TransferSocket();
    TransferSocket(const TransferSocket&) = delete;
    TransferSocket& operator=(const TransferSocket&) = delete;

    // Resolves host (first IPv4 address; dotted numbers directly), connects to port (decimal text, read
    // leniently) and writes the token (ANSI bytes) into the header. Returns 1; a connection that cannot
    // be made is not reported here: it makes the first Exchange fail.
    int Connect(const QString& host, const QString& port, const QByteArray& token);

    // Sends content compressed and receives one reply into reply (capacity *replyLength on entry, the
    // decompressed length on return). Returns 1 when the reply's flag byte is 0, otherwise 0; on a
    // transport, framing or decompression failure *replyLength is 0 as well.
    int Exchange(TransferProtocol::Command command, const char* content, int contentLength, char* reply,
                 int* replyLength);

    // The two halves of Exchange, for a conversation that asks for its next reply while it still works on
    // the previous one: Send puts a request on the wire (returns 1, or 0 when it could not), Receive takes
    // its reply as Exchange does. Send may be called only once the previous request's reply is received,
    // because the request repeats that reply's token field.
    int Send(TransferProtocol::Command command, const char* content, int contentLength);
    int Receive(char* reply, int* replyLength);
    // Receive without the end of the inflation: returns 1 once the whole body of the reply is in `body`
    // and what was inflated while waiting for it showed nothing wrong; body.finish() (on any thread)
    // then inflates the rest into out (capacity bytes) and body.flag() is the reply's flag byte.
    int ReceiveInto(InflatingReply& body, char* out, int capacity);

    // Exchange with a body that is already compressed (compress2, level 9): the bytes on the wire are
    // the same, so uploads can compress the next chunks while the current one is in flight.
    int ExchangeCompressed(TransferProtocol::Command command, const char* body, int bodyLength, char* reply,
                           int* replyLength);

    // Why the last Exchange failed (for the log); empty after a success.
    QString lastError() const { return m_lastError; }
    // The same for the user: None after a success.
    TransportFailure lastFailure() const { return m_lastFailure; }

    // The connect gives up after connectMs (default 30 s), a send or receive after ioMs without progress
    // (default 60 s), and a whole exchange after exchangeMs however its bytes trickle (default 180 s:
    // time enough for one chunk message over a link of a few kilobytes per second).
    void setTimeouts(int connectMs, int ioMs, int exchangeMs = kDefaultExchangeMs);
    // The deadline of the work this connection serves (may be null): when it passes or is cancelled,
    // the connect or exchange in flight ends within a tenth of a second. Must outlive the connection.
    void setWorkDeadline(const WorkDeadline* deadline) { m_workDeadline = deadline; }

    static constexpr int kDefaultExchangeMs = 180000;

    void Close();

private:
    using Clock = std::chrono::steady_clock;

    bool waitReady(int fd, short events, int idleMs, Clock::time_point end);
    bool sendAll(const char* data, int length);
    int receiveSome(char* data, int length);
    int receiveUpTo(char* data, int length);
    // Keeps why (unless empty: the failing call has already said it) and returns 0.
    int fail(const QString& why, TransportFailure failure);
    bool prepareHeader(TransferProtocol::Command command);
    // Sends the header and the bodyLength bytes of compressed body behind it; starts the exchange's clock.
    bool sendBody(int bodyLength);

    int m_fd = -1;
    int m_connectTimeoutMs = 30000;
    int m_ioTimeoutMs = 60000;
    int m_exchangeMs = kDefaultExchangeMs;
    const WorkDeadline* m_workDeadline = nullptr;
    Clock::time_point m_exchangeEnd;
    std::unique_ptr<char[]> m_buffer;
    QString m_lastError;
    TransportFailure m_lastFailure = TransportFailure::None;
};
