#pragma once

#include <QByteArray>
#include <QString>

#include <thread>

// A FIFO at `path` with a writer waiting to hand `content` to the first reader who opens it: a program
// that opens it is served instead of blocking the test, so reading it shows as reading the content.
class FifoWriter
{
public:
    FifoWriter(const QString& path, const QByteArray& content);
    // Releases the writer if nobody came (by opening the FIFO here) and joins it.
    ~FifoWriter();
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool made() const { return m_made; }

private:
    QByteArray m_path;
    QByteArray m_content;
    bool m_made = false;
    std::thread m_writer;
};
