#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// One GET request as the service sees it: the path and the decoded query values (UTF-8).
struct HttpRequest
{
    QString path;
    QHash<QString, QString> query;
    // True when a key occurred in the query, even with an empty value.
    bool has(const QString& key) const { return query.contains(key); }
    QString value(const QString& key) const { return query.value(key); }
};

struct HttpResponse
{
    int status = 200;
    QByteArray body;
};

// A minimal HTTP/1.1 server on the Qt event loop: reads one request head per connection (bounded),
// hands it to the handler and closes the connection after the reply. A client that makes no progress
// for the idle time-out (sends nothing, stops halfway through its request, or stops reading the reply)
// loses its connection; one that keeps sending or reading, however slowly, does not.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    static constexpr int DefaultIdleTimeoutMs = 60000;

    HttpServer(Handler handler, QObject* parent);
    // Applies to connections accepted from now on.
    void setIdleTimeout(int milliseconds) { m_idleTimeoutMs = milliseconds; }
    bool listen(quint16 port);
    quint16 port() const;

    static std::optional<HttpRequest> parseHead(const QByteArray& head);

private:
    void acceptConnections();
    void closeWhenIdle(QTcpSocket* socket);
    void readRequest(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const HttpResponse& response);

    QTcpServer m_server;
    Handler m_handler;
    int m_idleTimeoutMs = DefaultIdleTimeoutMs;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
