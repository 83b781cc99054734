#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A FIFO at `path` with a writer waiting to hand `content` to the first reader who opens it. A program
// that opens it gets the content, so reading it can be told from refusing it without waiting for
// anything; on destruction the writer is released if nobody came, and joined.
class FifoWriter
{
public:
    FifoWriter(const QString& path, const QByteArray& content);
    ~FifoWriter();
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_done{false};
    std::thread m_writer;
};
