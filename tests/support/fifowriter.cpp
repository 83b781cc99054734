#include "support/fifowriter.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoWriter::FifoWriter(const QString& path, const QByteArray& content)
    : m_path(QFile::encodeName(path))
{
    m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    if (!m_made) {
        return;
    }
    m_writer = std::thread([this, content] {
        // Blocks until a reader opens the other end.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, content.constData(), size_t(content.size()));
            ::close(fd);
        }
        m_done = true;
    });
}

FifoWriter::~FifoWriter()
{
    // Nobody read: open the reading end ourselves (without blocking) until the writer has gone. The
    // FIFO may have been replaced by a regular file meanwhile, which the writer's open then found.
    while (m_made && !m_done) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            char sink[256];
            while (::read(fd, sink, sizeof sink) > 0) {
            }
            ::close(fd);
        }
        std::this_thread::yield();
    }
    if (m_writer.joinable()) {
        m_writer.join();
    }
}
