#include "httpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <utility>

namespace {

QString statusText(int status)
{
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 400:
        return QStringLiteral("Bad Request");
    case 404:
        return QStringLiteral("Not Found");
    case 431:
        return QStringLiteral("Request Header Fields Too Large");
    default:
        return QStringLiteral("Error");
    }
}

} // namespace

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

bool HttpServer::listen(quint16 port)
{
    m_limit = std::make_unique<ConnectionLimit>(QStringLiteral("HTTP port"), m_policy.maxConnections);
    m_server.setListenBacklogSize(SOMAXCONN);
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const
{
    return m_server.serverPort();
}

std::optional<HttpRequest> HttpServer::parseHead(const QByteArray& head)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    if (parts.size() != 3 || parts.at(0) != "GET" || !parts.at(2).startsWith("HTTP/1.")) {
        return std::nullopt;
    }
    const QByteArray target = parts.at(1);
    const qsizetype mark = target.indexOf('?');
    HttpRequest request;
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(target.left(mark < 0 ? target.size() : mark)));
    if (mark >= 0) {
        for (const QByteArray& pair : target.mid(mark + 1).split('&')) {
            if (pair.isEmpty()) {
                continue;
            }
            const qsizetype equals = pair.indexOf('=');
            const QByteArray key = equals < 0 ? pair : pair.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            request.query.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                                 QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
        }
    }
    return request;
}

void HttpServer::acceptConnections()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        if (!m_limit->admit()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Through the listening server: reply() cuts the socket's connections to this object.
        connect(socket, &QObject::destroyed, &m_server, [this] { m_limit->release(); });
        // Whatever a client sends beyond the largest head is never read.
        socket->setReadBufferSize(MaxHeadSize + 1);
        closeWhenStale(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::closeWhenStale(QTcpSocket* socket)
{
    // The timers belong to the socket, so that they go with it, and outlive the request's own
    // connections, which reply() cuts, so that a client that never reads its reply is dropped too.
    // Aborting emits disconnected(), whose handlers release the socket. One request per connection:
    // the exchange lasts from the accept.
    const auto abortAfter = [socket](std::chrono::milliseconds interval) {
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, socket, &QAbstractSocket::abort);
        timer->start();
        return timer;
    };
    QTimer* idle = abortAfter(m_policy.idleTimeout);
    connect(socket, &QIODevice::readyRead, idle, qOverload<>(&QTimer::start));
    connect(socket, &QIODevice::bytesWritten, idle, qOverload<>(&QTimer::start));
    abortAfter(m_policy.exchangeDeadline);
}

void HttpServer::readRequest(QTcpSocket* socket)
{
    QByteArray& head = m_pending[socket];
    head += socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if ((end < 0 ? head.size() : end + 4) > MaxHeadSize) {
        m_pending.remove(socket);
        reply(socket, {431, QByteArrayLiteral("{\"en\":4,\"msg\":\"request too large\"}")});
        return;
    }
    if (end < 0) {
        return;
    }
    const std::optional<HttpRequest> request = parseHead(head);
    m_pending.remove(socket);
    reply(socket,
          request ? m_handler(*request) : HttpResponse{400, QByteArrayLiteral("{\"en\":4,\"msg\":\"bad request\"}")});
}

void HttpServer::reply(QTcpSocket* socket, const HttpResponse& response)
{
    socket->disconnect(this);
    const QByteArray head = QStringLiteral("HTTP/1.1 %1 %2\r\nContent-Type: application/json; charset=utf-8\r\n"
                                           "Content-Length: %3\r\nConnection: close\r\n\r\n")
                                .arg(response.status)
                                .arg(statusText(response.status))
                                .arg(response.body.size())
                                .toLatin1();
    socket->write(head + response.body);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Closing a socket that holds unread bytes (the rest of a refused head) resets the connection, and
    // the client may lose the reply before reading it. So only the sending side is shut once the reply
    // has gone; what still comes is dropped until the client closes, or the connection's timers end it.
    connect(socket, &QIODevice::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
    connect(socket, &QIODevice::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0) {
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        }
    });
}
