/*
 * Runs the transfer port. One loop thread waits on epoll for the listening socket, an eventfd and
 * the client sockets, and moves bytes in and out of each TransferConnection without blocking,
 * while a worker pool answers whole requests. A connection passes from Receiving to Handling,
 * where the loop stops watching it and hands it to a worker. The worker then queues it in
 * m_answered and writes the eventfd, and the connection moves to Answering and back to Receiving.
 * Each tick the loop applies the idle time-out and exchange deadline; connections are erased only
 * at the end of an iteration, through m_toClose.
 */
#include "transferserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// What one receive call may take of a client's bytes.
constexpr int ScratchSize = 64 * 1024;
// How often the loop looks at the clocks of its connections: well under any time-out in use.
constexpr int TickMs = 50;
// Events handled per epoll_wait call; any more are reported on the next call.
constexpr int EventsPerWait = 256;

int workerCount()
{
    // At least four workers, however few cores are reported (hardware_concurrency may report 0).
    return std::max(4, int(std::thread::hardware_concurrency()));
}

} // namespace

TransferServer::TransferServer(TransferStore& store, const QString& folder)
    : m_store(store)
    , m_chunks(folder)
    // Room for the compressed replies of a few recordings of the reference service's size.
    , m_replies(256LL * 1024 * 1024)
    , m_context{m_store, m_chunks, m_replies, m_faults, m_counters}
{
}

TransferServer::~TransferServer()
{
    stop();
}

bool TransferServer::listen(quint16 port)
{
    // A partial set-up is undone, so that stop later sees m_listenFd below 0 and does nothing.
    if (!openSockets(port)) {
        closeSockets();
        return false;
    }
    m_limit = std::make_unique<ConnectionLimit>(QStringLiteral("transfer port"), m_policy.maxConnections);
    m_workers = std::make_unique<WorkerPool>(workerCount());
    // The loop thread starts last, after the limit and the workers it uses exist.
    m_loopThread = std::thread(&TransferServer::serve, this);
    return true;
}

bool TransferServer::openSockets(quint16 port)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_listenFd < 0 || m_epollFd < 0 || m_wakeFd < 0) {
        return false;
    }
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Loopback only: the service is reachable from the same machine alone.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, SOMAXCONN) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    // Read back from getsockname, so listening on port 0 reports the port the system chose.
    m_port = ntohs(address.sin_port);
    for (const int fd : {m_listenFd, m_wakeFd}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            return false;
        }
    }
    return true;
}

void TransferServer::closeSockets()
{
    for (int* fd : {&m_listenFd, &m_epollFd, &m_wakeFd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void TransferServer::stop()
{
    // Nothing to stop when listen never succeeded or stop has already run.
    if (m_listenFd < 0) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    // The loop returns when it sees the flag at the wake event; after the join, only workers can
    // still touch connections.
    m_loopThread.join();
    // Requests being answered finish before their connections go.
    m_workers->stop();
    // Answered connections not yet taken would otherwise point at destroyed connections; clearing
    // m_connections closes every client socket.
    m_answered.clear();
    m_connections.clear();
    closeSockets();
}

void TransferServer::wake()
{
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter, making it readable; serve reads it back to zero.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

bool TransferServer::stopping()
{
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

void TransferServer::serve()
{
    std::vector<char> scratch(ScratchSize);
    epoll_event events[EventsPerWait];
    Clock::time_point lastCheck = Clock::now();
    for (;;) {
        // Returns at least every TickMs, so time-outs and delayed answers are checked even without
        // traffic.
        const int count = ::epoll_wait(m_epollFd, events, EventsPerWait, TickMs);
        // EINTR leaves count at -1, so no events are handled and the loop goes on.
        if (count < 0 && errno != EINTR) {
            return;
        }
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_listenFd) {
                acceptClients(now);
            } else if (fd == m_wakeFd) {
                std::uint64_t value = 0;
                [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &value, sizeof value);
                if (stopping()) {
                    return;
                }
                takeAnswered(now);
            } else if (const auto it = m_connections.find(fd); it != m_connections.end() && !it->second->closing) {
                TransferConnection& connection = *it->second;
                if (connection.phase == TransferConnection::Phase::Receiving) {
                    receiveFrom(connection, scratch, now);
                } else if (connection.phase == TransferConnection::Phase::Answering) {
                    sendTo(connection, now);
                }
            }
        }
        // Runs at most once a tick, however many events arrive.
        if (now - lastCheck >= std::chrono::milliseconds(TickMs)) {
            lastCheck = now;
            checkTimes(now);
        }
        // Erased only here, after the batch, because later events of the same batch may still name
        // a connection closed earlier in it. Each erase destroys the connection, closing its
        // socket, and frees its slot in the limit.
        for (const int fd : m_toClose) {
            m_connections.erase(fd);
            m_limit->release();
        }
        m_toClose.clear();
    }
}

void TransferServer::acceptClients(Clock::time_point now)
{
    for (;;) {
        // Accepts until the queue is empty; EAGAIN reaches the return below.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting client stays queued; watching the listening socket meanwhile would only
                // spin.
                ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, m_listenFd, nullptr);
                // checkTimes tries to watch the listening socket again on the next tick.
                m_acceptPaused = true;
            }
            return;
        }
        // Over the limit: the connection is closed at once, and the next one is tried.
        if (!m_limit->admit()) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<TransferConnection>(fd, m_context);
        // The idle clock runs from acceptance, so a client that never sends is closed after the
        // idle time-out.
        connection->lastProgress = now;
        watch(*connection, EPOLLIN);
        m_connections.emplace(fd, std::move(connection));
    }
}

void TransferServer::receiveFrom(TransferConnection& connection, std::vector<char>& scratch, Clock::time_point now)
{
    const qsizetype before = connection.receivedBytes();
    if (!connection.receive(scratch.data(), qsizetype(scratch.size()))) {
        closeLater(connection);
        return;
    }
    if (connection.receivedBytes() > before) {
        connection.lastProgress = now;
        // The first bytes of a request start its exchange deadline.
        if (before == 0) {
            connection.exchangeStart = now;
        }
    }
    if (connection.hasWholeRequest()) {
        startHandling(connection);
    }
}

void TransferServer::startHandling(TransferConnection& connection)
{
    connection.phase = TransferConnection::Phase::Handling;
    // Unwatched while a worker holds it, so the loop and the worker never touch the connection at
    // once.
    watch(connection, 0);
    // The reference stays valid: the loop never closes a connection in Handling, and stop waits
    // for the workers before destroying connections.
    m_workers->submit([this, &connection] {
        connection.handleRequest();
        {
            const std::lock_guard lock(m_mutex);
            m_answered.push_back(&connection);
        }
        wake();
    });
}

void TransferServer::takeAnswered(Clock::time_point now)
{
    std::vector<TransferConnection*> answered;
    {
        const std::lock_guard lock(m_mutex);
        // Swapped out so the mutex is held only for the swap, not while the answers start.
        answered.swap(m_answered);
    }
    for (TransferConnection* connection : answered) {
        startAnswer(*connection, now);
    }
}

void TransferServer::startAnswer(TransferConnection& connection, Clock::time_point now)
{
    // No answer means the request ended the connection unanswered.
    if (!connection.hasAnswer()) {
        closeLater(connection);
        return;
    }
    connection.phase = TransferConnection::Phase::Answering;
    // Neither clock runs for the client before its answer can be sent.
    connection.answerDue = now + std::chrono::milliseconds(m_faults.delayMs.load());
    connection.lastProgress = connection.answerDue;
    connection.exchangeStart = connection.answerDue;
    // Without a delay the answer goes out at once. Otherwise the connection stays unwatched and
    // checkTimes sends the answer once answerDue passes.
    if (connection.answerDue <= now) {
        sendTo(connection, now);
    }
}

void TransferServer::sendTo(TransferConnection& connection, Clock::time_point now)
{
    const qsizetype before = connection.sentBytes();
    if (!connection.send()) {
        closeLater(connection);
        return;
    }
    if (connection.sentBytes() > before) {
        connection.lastProgress = now;
    }
    if (!connection.answerSent()) {
        // The rest waits until the socket becomes writable.
        watch(connection, EPOLLOUT);
        return;
    }
    if (connection.endsAfterAnswer()) {
        closeLater(connection);
        return;
    }
    connection.nextRequest();
    connection.phase = TransferConnection::Phase::Receiving;
    connection.lastProgress = now;
    connection.exchangeStart = now;
    watch(connection, EPOLLIN);
    // A request that arrived together with the previous one is handled now, since epoll reports no
    // event for bytes already read.
    if (connection.hasWholeRequest()) {
        startHandling(connection);
    }
}

void TransferServer::checkTimes(Clock::time_point now)
{
    if (m_acceptPaused) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = m_listenFd;
        // Stays paused if the socket cannot be added back, so the next tick tries again.
        m_acceptPaused = ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &event) != 0;
    }
    for (const auto& [fd, connection] : m_connections) {
        if (connection->closing || connection->phase == TransferConnection::Phase::Handling) {
            continue;
        }
        // In Answering and unwatched means a delayed answer that has not started yet.
        if (connection->phase == TransferConnection::Phase::Answering && connection->watchedEvents == 0) {
            if (now >= connection->answerDue) {
                sendTo(*connection, now);
            }
            continue;
        }
        // A client between requests has no exchange under way; only its idle time counts.
        const bool exchanging = connection->phase == TransferConnection::Phase::Answering
            || connection->receivedBytes() > 0;
        // With the defaults, a client silent for over 60 s is closed, and so is one still in an
        // exchange 120 s after it began, however steadily it trickles.
        if (now - connection->lastProgress > m_policy.idleTimeout
            || (exchanging && now - connection->exchangeStart > m_policy.exchangeDeadline)) {
            closeLater(*connection);
        }
    }
}

void TransferServer::watch(TransferConnection& connection, std::uint32_t events)
{
    if (events == connection.watchedEvents) {
        return;
    }
    epoll_event event{};
    event.events = events;
    event.data.fd = connection.fd();
    // 0 removes the descriptor, the first nonzero set adds it, and later sets modify it; going
    // from EPOLLIN to EPOLLOUT is one MOD.
    const int operation = events == 0                       ? EPOLL_CTL_DEL
        : connection.watchedEvents == 0 ? EPOLL_CTL_ADD
                                        : EPOLL_CTL_MOD;
    ::epoll_ctl(m_epollFd, operation, connection.fd(), &event);
    connection.watchedEvents = events;
}

void TransferServer::closeLater(TransferConnection& connection)
{
    // The connection stays in m_connections until serve erases it at the end of the iteration, so
    // references held during the current pass stay valid.
    connection.closing = true;
    watch(connection, 0);
    m_toClose.push_back(connection.fd());
}
