#include "support/fifowriter.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

FifoWriter::FifoWriter(const QString& path, const QByteArray& content)
    : m_path(QFile::encodeName(path))
    , m_content(content)
{
    m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    if (!m_made) {
        return;
    }
    m_writer = std::thread([this] {
        // A reader that closes without reading makes the write fail (EPIPE) instead of ending the test.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // Blocks until a reader opens the other end.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, m_content.constData(), size_t(m_content.size()));
            ::close(fd);
        }
    });
}

FifoWriter::~FifoWriter()
{
    if (!m_made) {
        return;
    }
    // Opened for reading and writing, a FIFO never blocks the opener, and it counts as the reader the
    // writer waits for; the content fits the pipe's buffer.
    const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    m_writer.join();
    if (fd >= 0) {
        ::close(fd);
    }
}
