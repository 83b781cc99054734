#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <mutex>
#include <thread>

// A scripted transfer service on 127.0.0.1 for one connection: it reads each request (64-byte header
// plus body), records it, and answers with whatever the script returns (raw bytes, header included).
// An empty answer closes the connection; a script may also sleep to play a silent peer.
class FakeTransferPeer
{
public:
    struct Request
    {
        QByteArray header;  // 64 bytes as received
        QByteArray content; // the decompressed body
    };
    using Script = std::function<QByteArray(int index, const Request& request)>;

    // closeAfter: the connection is closed after that many answers (-1: when the client closes).
    // dripMs: above 0, each answer goes out one byte at a time with that pause between bytes.
    explicit FakeTransferPeer(Script script, int closeAfter = -1, int dripMs = 0);
    ~FakeTransferPeer();

    int port() const { return m_port; }
    QList<Request> requests() const;

    // A reply: header bytes 0-55 from token, flag, and the zlib-compressed content (or rawBody as given).
    static QByteArray reply(const QByteArray& content, char flag = 0, const QByteArray& token = QByteArray());
    static QByteArray replyWithRawBody(const QByteArray& rawBody, quint32 lengthField, char flag = 0);

private:
    void serve();

    bool send(int fd, const QByteArray& answer) const;

    Script m_script;
    int m_closeAfter;
    int m_dripMs;
    int m_listenFd = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    std::thread m_thread;
};
