#pragma once

#include <QString>

#include <chrono>

// How each port of the reference service treats its clients. A client that makes no progress for the
// idle time-out (sends nothing, stops halfway through a request, or stops reading an answer) loses its
// connection; so does one whose request, or whose reading of an answer, takes longer than the exchange
// deadline, however steadily it trickles. At most maxConnections are open at once.
struct ConnectionPolicy
{
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds exchangeDeadline{120000};
    int maxConnections = 8192;
};

// The open connections of one port, against the policy's maximum. A connection beyond it is to be
// closed at once: a flood costs the service no more than the maximum. Refusals are logged when they
// begin and counted when they end, not once per connection. Used from one thread.
class ConnectionLimit
{
public:
    ConnectionLimit(QString portName, int maximum);

    // False: close this connection unserved.
    bool admit();
    // A connection admitted earlier has closed.
    void release();
    int open() const { return m_open; }

private:
    QString m_portName;
    int m_maximum;
    int m_open = 0;
    qint64 m_refused = 0;
};
