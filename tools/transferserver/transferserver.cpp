#include "transferserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TransferServer::TransferServer(TransferStore& store, const QString& folder)
    : m_store(store)
    , m_chunks(folder)
    // Room for the compressed replies of a few recordings of the reference service's size.
    , m_replies(256LL * 1024 * 1024)
{
}

TransferServer::~TransferServer()
{
    stop();
}

bool TransferServer::listen(quint16 port)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listenFd, 16) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread(&TransferServer::acceptLoop, this);
    return true;
}

void TransferServer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        reapFinishedClients();
        const std::lock_guard lock(m_mutex);
        auto client = std::make_unique<Client>();
        Client* entry = client.get();
        entry->fd = fd;
        entry->thread = std::thread([this, entry] {
            TransferConnection(entry->fd, m_store, m_chunks, m_replies, m_faults, m_counters, m_idleTimeout).run();
            const std::lock_guard done(m_mutex);
            ::close(entry->fd);
            entry->fd = -1;
        });
        m_clients.push_back(std::move(client));
    }
}

void TransferServer::reapFinishedClients()
{
    std::vector<std::unique_ptr<Client>> finished;
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if ((*it)->fd < 0) {
                finished.push_back(std::move(*it));
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& client : finished) {
        client->thread.join();
    }
}

void TransferServer::stop()
{
    if (m_listenFd < 0) {
        return;
    }
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    {
        const std::lock_guard lock(m_mutex);
        for (const auto& client : m_clients) {
            if (client->fd >= 0) {
                ::shutdown(client->fd, SHUT_RDWR);
            }
        }
    }
    // The accept thread has ended, so the list no longer grows; each thread closes its own socket.
    for (const auto& client : m_clients) {
        client->thread.join();
    }
    m_clients.clear();
}
