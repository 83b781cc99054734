#pragma once

#include "transferserver/connectionpolicy.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <memory>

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

// A minimal HTTP/1.1 server on the Qt event loop: reads one request head per connection (at most
// MaxHeadSize bytes, else 431), hands it to the handler and closes the connection after the reply.
// Connections are held, timed and refused beyond their number as the ConnectionPolicy says; a client
// that keeps sending or reading, however slowly, is served within the exchange deadline.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // The client's request heads are a few hundred bytes.
    static constexpr qsizetype MaxHeadSize = 16 * 1024;

    HttpServer(Handler handler, QObject* parent);
    // Set before listen().
    void setPolicy(const ConnectionPolicy& policy) { m_policy = policy; }
    bool listen(quint16 port);
    quint16 port() const;

    static std::optional<HttpRequest> parseHead(const QByteArray& head);

private:
    void acceptConnections();
    void closeWhenStale(QTcpSocket* socket);
    void readRequest(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const HttpResponse& response);

    QTcpServer m_server;
    Handler m_handler;
    ConnectionPolicy m_policy;
    std::unique_ptr<ConnectionLimit> m_limit;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
