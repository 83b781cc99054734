/*
 * Stderr as an unbuffered write-only device that writes straight to the descriptor and records
 * whether any bytes went out.
 */
#include "clierrordevice.h"

#include <cerrno>
#include <unistd.h>

CliErrorDevice::CliErrorDevice()
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CliErrorDevice::readData(char*, qint64)
{
    return -1;
}

qint64 CliErrorDevice::writeData(const char* data, qint64 size)
{
    qint64 done = 0;
    // Loops until every byte is written, retrying a write interrupted by a signal; on failure
    // returns the bytes already written, or -1 if none.
    while (done < size) {
        const ssize_t n = ::write(STDERR_FILENO, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return done > 0 ? done : -1;
        }
        done += n;
    }
    m_written = m_written || size > 0;
    return done;
}
