/*
 * Inflates one zlib reply body in stages while its compressed bytes land in a fixed body area.
 * begin() resets the stream and points its input at the start of the area. The receiver writes at
 * receiveArea() and reports received(), catchUp() inflates what has come so far, and finish()
 * inflates the rest. The stream's next_in marks how far inflation has read, so the available input
 * is always the gap between it and the received end.
 */
#include "core/transfer/inflatingreply.h"

#include <algorithm>

InflatingReply::InflatingReply()
    : m_ownBody(std::make_unique<char[]>(BodyCapacity))
    , m_body(m_ownBody.get())
{
}

InflatingReply::InflatingReply(char* body)
    : m_body(body)
{
}

InflatingReply::~InflatingReply()
{
    if (m_streamStarted) {
        inflateEnd(&m_stream);
    }
}

bool InflatingReply::begin(int bodyLength, char flag, char* out, int capacity)
{
    // The stream is initialised once and only reset for each later body, so a reused object keeps
    // zlib's state instead of tearing it down.
    const int started = m_streamStarted ? inflateReset(&m_stream) : inflateInit(&m_stream);
    // Remembers a successful init so that the destructor ends it; a failed reset leaves the flag
    // unchanged.
    m_streamStarted = m_streamStarted || started == Z_OK;
    m_bodyLength = bodyLength;
    m_received = 0;
    m_capacity = std::max(capacity, 0);
    m_flag = flag;
    m_state = Z_OK;
    m_error.clear();
    m_stream.next_in = reinterpret_cast<Bytef*>(m_body);
    m_stream.avail_in = 0;
    m_stream.next_out = reinterpret_cast<Bytef*>(out);
    m_stream.avail_out = static_cast<uInt>(m_capacity);
    if (started != Z_OK) {
        m_error = QStringLiteral("inflate cannot start");
        return false;
    }
    return true;
}

bool InflatingReply::inflateArrived()
{
    // Received bytes not yet consumed: 5000 received with next_in 3000 bytes into the area gives
    // 2000 to inflate.
    m_stream.avail_in = static_cast<uInt>(m_body + m_received - reinterpret_cast<char*>(m_stream.next_in));
    if (m_stream.avail_in == 0) {
        return true;
    }
    m_state = inflate(&m_stream, Z_NO_FLUSH);
    // With room left, inflate takes all the input it is given; input left over means the room ran out.
    return (m_state == Z_OK || m_state == Z_BUF_ERROR || m_state == Z_STREAM_END)
           && (m_state == Z_STREAM_END || m_stream.avail_in == 0);
}

QString InflatingReply::failure() const
{
    if (m_state == Z_STREAM_END) {
        const auto consumed = reinterpret_cast<const char*>(m_stream.next_in) - m_body;
        return QStringLiteral("reply announces %1 body bytes, its stream ends after %2")
            .arg(m_bodyLength)
            .arg(consumed);
    }
    if (m_state == Z_OK || m_state == Z_BUF_ERROR) {
        return m_stream.avail_in > 0
                   ? QStringLiteral("reply body inflates past %1 bytes").arg(m_capacity)
                   : QStringLiteral("reply body ends after %1 of %2 bytes").arg(m_received).arg(m_bodyLength);
    }
    return QStringLiteral("reply body is not a zlib stream");
}

bool InflatingReply::catchUp()
{
    const bool streamGood = inflateArrived();
    // A stream that has ended before all the announced bytes came is not the body the header announced.
    if (streamGood && (m_state != Z_STREAM_END || (m_stream.avail_in == 0 && m_received == m_bodyLength))) {
        return true;
    }
    m_error = failure();
    return false;
}

int InflatingReply::finish()
{
    inflateArrived();
    // All three must hold: the stream ended, it consumed every received byte, and exactly
    // bodyLength bytes came. total_out is this body's length because begin() reset the stream.
    if (m_state == Z_STREAM_END && m_stream.avail_in == 0 && m_received == m_bodyLength) {
        return static_cast<int>(m_stream.total_out);
    }
    m_error = failure();
    return -1;
}
