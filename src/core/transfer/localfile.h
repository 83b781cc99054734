#pragma once

#include <QString>

// A raw file descriptor for the transfer threads, closed on destruction. Failures keep errno so the
// log can name the system error number.
class LocalFile
{
public:
    LocalFile() = default;
    ~LocalFile();
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    bool openForReading(const QString& path);
    bool openForAppending(const QString& path); // created when missing, never truncated

    // -1 on failure
    qint64 seekToEnd();
    qint64 seekTo(qint64 position);
    // Reads up to length bytes (fewer only at the end of the file); -1 on failure.
    qint64 read(char* data, qint64 length);
    bool writeAll(const char* data, qint64 length);
    // Flushes the data to the disk.
    bool sync();
    // Starts writing the range to the disk without waiting for it, so that a sync at the end of a long
    // series of writes finds little left to do. Only a hint: a failure shows at that sync.
    void startWriteBack(qint64 offset, qint64 length);

    int lastErrno() const { return m_errno; }
    int handle() const { return m_fd; }

private:
    int m_fd = -1;
    int m_errno = 0;
};
