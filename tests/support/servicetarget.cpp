/*
 * Sets up this process's service client for loopback tests and finds ports where nobody listens.
 * pointServiceClientAt rewrites the shared ServiceConfig values; the other helpers feed it, or
 * hand a test, a port that either refuses connections or leads to a FakeHttpServer with a scripted
 * reply.
 */
#include "servicetarget.h"

#include "core/service/serviceconfig.h"
#include "fakehttpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

void pointServiceClientAt(int port, int stallTimeoutSeconds)
{
    // Starts from the current values so that settings not named here keep what they had.
    ServiceConfig::Values values = ServiceConfig::instance().values();
    values.host = QStringLiteral("127.0.0.1");
    values.apiPort = port;
    values.connectTimeoutMs = 2000;
    values.stallTimeoutSeconds = stallTimeoutSeconds;
    // A default-constructed Values supplies the default deadline.
    values.requestDeadlineMs = ServiceConfig::Values().requestDeadlineMs;
    ServiceConfig::instance().setValues(values);
}

int unusedLoopbackPort()
{
    int port = 0;
    // Binding to port 0 lets the kernel choose a free port, getsockname reads which one, and
    // closing the socket frees it; 0 is returned when any step fails.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (probe >= 0) {
        ::close(probe);
    }
    return port;
}

void pointServiceClientAtNothing()
{
    pointServiceClientAt(unusedLoopbackPort(), 2);
}

int servicePortIn(FakeHttpServer& server, const QString& state)
{
    if (state == QLatin1String("refused")) {
        return unusedLoopbackPort();
    }
    if (state == QLatin1String("paused")) {
        // Queues a reply that is never sent, so the next accepted request hangs until the client's
        // own time-out.
        server.push({200, {}, FakeHttpServer::Reply::Kind::NeverAnswer});
    }
    return server.port();
}
