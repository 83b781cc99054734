#pragma once

#include "core/transfer/transferprotocol.h"

#include <QString>

#include <zlib.h>

#include <memory>

// One reply body on its way in. The socket receives its compressed bytes; their inflation may run behind
// them: on the receiving thread whenever the socket waits for more, so that a body that cannot be what
// its header announced fails at its first wrong byte instead of after a wait for bytes that never come,
// and after the last byte on any thread, so that a download can inflate one reply while it receives the
// next. Reusable: every begin() starts a new body.
class InflatingReply
{
public:
    static constexpr int BodyCapacity = TransferProtocol::BufferSize - TransferProtocol::HeaderSize;

    // Receives into a body area of its own.
    InflatingReply();
    // Receives into `body` (BodyCapacity bytes), which outlives this object.
    explicit InflatingReply(char* body);
    ~InflatingReply();
    InflatingReply(const InflatingReply&) = delete;
    InflatingReply& operator=(const InflatingReply&) = delete;

    // Starts a body of bodyLength (at most BodyCapacity) compressed bytes behind a header with this flag
    // byte, which inflates into `out` (capacity bytes, kept by the caller until finish() returns).
    // False when zlib cannot start.
    bool begin(int bodyLength, char flag, char* out, int capacity);

    // Where the next received bytes go, and how many are still to come.
    char* receiveArea() { return m_body + m_received; }
    int missing() const { return m_bodyLength - m_received; }
    void received(int bytes) { m_received += bytes; }

    // Inflates what has arrived. False when that already shows the body is not the announced one.
    bool catchUp();
    // Inflates the rest of a body that has arrived whole: the inflated length, or -1 (error() says why).
    int finish();

    char flag() const { return m_flag; }
    QString error() const { return m_error; }

private:
    // Inflates the input that has arrived; false (and m_error set) when the stream went wrong.
    bool inflateArrived();
    // What is wrong with the body, from where the stream stopped.
    QString failure() const;

    std::unique_ptr<char[]> m_ownBody;
    char* m_body;
    z_stream m_stream{};
    bool m_streamStarted = false;
    int m_state = Z_OK;
    int m_bodyLength = 0;
    int m_received = 0;
    int m_capacity = 0;
    char m_flag = 0;
    QString m_error;
};
