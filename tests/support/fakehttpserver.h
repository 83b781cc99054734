#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <deque>
#include <thread>

// A scripted HTTP server on 127.0.0.1 for tests of the service client: it records each request's target
// (path and query) and user agent and answers with the next scripted reply, including hostile ones. It
// serves one connection at a time on its own thread, which is joined on destruction.
class FakeHttpServer
{
public:
    struct Reply
    {
        enum class Kind
        {
            Normal,
            NeverAnswer,
            Endless,
            // The status line, the headers and the body, one byte every 200 ms: never idle long
            // enough to look stalled.
            Drip
        };
        int status = 200;
        QByteArray body;
        Kind kind = Kind::Normal;
    };

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return m_port; }
    // Queues a reply; when the queue is empty the server answers 200 with {"en":0}.
    void push(const Reply& reply);
    void pushJson(const QByteArray& body, int status = 200);
    QStringList targets() const;
    QStringList userAgents() const;
    // How many connections a NeverAnswer reply holds open right now: a client that is still waiting.
    int heldConnections() const { return m_held.load(); }
    // Closes the held connections without an answer (the client sees the service give up), and every
    // later NeverAnswer reply at once.
    void releaseHeld() { m_release = true; }

private:
    void serve();
    void handle(int client);
    // The whole answer to a request: status line, headers, body.
    static QByteArray response(const Reply& reply);
    Reply nextReply();

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_release{false};
    std::atomic<int> m_held{0};
    mutable QMutex m_mutex;
    std::deque<Reply> m_replies;
    QStringList m_targets;
    QStringList m_userAgents;
    std::thread m_thread;
};
