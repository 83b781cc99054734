#include "httpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

// Request heads of the client are a few hundred bytes; anything far larger is refused.
constexpr qsizetype kMaxHead = 16 * 1024;

QString statusText(int status)
{
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 400:
        return QStringLiteral("Bad Request");
    case 404:
        return QStringLiteral("Not Found");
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
        closeWhenIdle(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::closeWhenIdle(QTcpSocket* socket)
{
    // The timer belongs to the socket and outlives the request's own connections, which reply() cuts,
    // so that a client that never reads its reply is dropped too. Aborting emits disconnected(), whose
    // handlers release the socket.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_idleTimeoutMs);
    connect(idle, &QTimer::timeout, socket, &QAbstractSocket::abort);
    connect(socket, &QIODevice::readyRead, idle, qOverload<>(&QTimer::start));
    connect(socket, &QIODevice::bytesWritten, idle, qOverload<>(&QTimer::start));
    idle->start();
}

void HttpServer::readRequest(QTcpSocket* socket)
{
    QByteArray& head = m_pending[socket];
    head += socket->readAll();
    if (!head.contains("\r\n\r\n")) {
        if (head.size() > kMaxHead) {
            reply(socket, {400, QByteArrayLiteral("{\"en\":3,\"msg\":\"request too large\"}")});
        }
        return;
    }
    const std::optional<HttpRequest> request = parseHead(head);
    m_pending.remove(socket);
    reply(socket,
          request ? m_handler(*request) : HttpResponse{400, QByteArrayLiteral("{\"en\":3,\"msg\":\"bad request\"}")});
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
    socket->disconnectFromHost();
}
