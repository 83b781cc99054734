// movira-bench-idle [CONNECTIONS [SERVICE]]: the resident memory of the reference service (the one built
// beside this program, or the program SERVICE, to measure another build against it) before, while and
// after CONNECTIONS (default 1000) loopback connections wait on each of its ports: connections that
// send nothing, then connections that sent a transfer header announcing the largest body and 1000
// bytes of it. Prints one line per figure, in KiB of VmRSS.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int HeaderSize = 64;
constexpr int LengthOffset = 60;
constexpr quint32 LargestBody = 721083 - HeaderSize;

qint64 statusField(qint64 pid, const char* key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// The service has taken the connections: on the transfer port each has its thread; on the HTTP port
// the figure settles once the event loop has accepted them all.
void settle(qint64 pid)
{
    qint64 previous = -1;
    for (int round = 0; round < 50; ++round) {
        QThread::msleep(200);
        const qint64 now = statusField(pid, "VmRSS:") + statusField(pid, "Threads:");
        if (now == previous) {
            return;
        }
        previous = now;
    }
}

std::vector<int> openConnections(quint16 port, int count, const QByteArray& first)
{
    std::vector<int> fds;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "connection %d failed: %s\n", i, std::strerror(errno));
            if (fd >= 0) {
                ::close(fd);
            }
            break;
        }
        if (!first.isEmpty()) {
            ::send(fd, first.constData(), size_t(first.size()), MSG_NOSIGNAL);
        }
        fds.push_back(fd);
    }
    return fds;
}

void closeAll(std::vector<int>& fds)
{
    for (const int fd : fds) {
        ::close(fd);
    }
    fds.clear();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(MOVIRA_SERVICE_PATH);
    QTemporaryDir dir;
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(program, {QStringLiteral("--data-dir"), dir.path()});
    quint16 tcpPort = 0;
    quint16 httpPort = 0;
    while (httpPort == 0 && service.waitForReadyRead(30000)) {
        while (service.canReadLine()) {
            const QList<QByteArray> words = service.readLine().trimmed().split(' ');
            if (words.size() == 2 && words.at(0) == "tcp-port") {
                tcpPort = quint16(words.at(1).toUInt());
            } else if (words.size() == 2 && words.at(0) == "http-port") {
                httpPort = quint16(words.at(1).toUInt());
            }
        }
    }
    if (tcpPort == 0 || httpPort == 0) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    const qint64 pid = service.processId();
    const auto report = [pid](const char* what) {
        settle(pid);
        std::printf("%-52s %8lld KiB  %5lld threads\n", what, statusField(pid, "VmRSS:"), statusField(pid, "Threads:"));
        std::fflush(stdout);
    };
    QByteArray halfRequest(HeaderSize + 1000, 'x');
    for (int i = 0; i < 4; ++i) {
        halfRequest[LengthOffset + i] = char((LargestBody >> (8 * i)) & 0xFF);
    }
    std::printf("%d connections per case, service %s\n", count, qPrintable(program));
    report("started");
    std::vector<int> fds = openConnections(tcpPort, count, {});
    report("transfer port, connections that sent nothing");
    closeAll(fds);
    report("transfer port, closed again");
    fds = openConnections(tcpPort, count, halfRequest);
    report("transfer port, connections halfway through a request");
    closeAll(fds);
    report("transfer port, closed again");
    fds = openConnections(httpPort, count, {});
    report("HTTP port, connections that sent nothing");
    closeAll(fds);
    report("HTTP port, closed again");
    service.terminate();
    service.waitForFinished(10000);
    return 0;
}
