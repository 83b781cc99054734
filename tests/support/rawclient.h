#pragma once

#include <QByteArray>

// A blocking loopback connection of the test's own, to send exactly the bytes a case needs and see
// what the peer answers and when it closes.
class RawClient
{
public:
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }
    bool send(const QByteArray& bytes);
    // The next `length` bytes, or fewer when the peer closes or nothing comes for `waitMs`.
    QByteArray receive(qsizetype length, int waitMs = 10000);
    // Everything the peer sends until it closes, or until nothing comes for `waitMs`.
    QByteArray receiveAll(int waitMs = 10000);
    // True once the peer has closed (or reset) the connection; false when it is still open after
    // `waitMs`. What arrives meanwhile is read and dropped.
    bool closedByPeer(int waitMs = 10000);

private:
    int m_fd;
    bool m_connected = false;
    bool m_closed = false;
};
