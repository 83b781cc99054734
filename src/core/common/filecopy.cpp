/*
 * Copies or compares byte ranges between two open QFiles, starting from their current positions.
 * On Linux, copyRange hands the work to copy_file_range through FileIo and keeps its own offsets,
 * seeking both QFiles to them at the end. When the kernel refuses before any byte has moved, it
 * falls back to bufferedCopy, which reads and writes through one reused buffer. Every write passes
 * through FileIo, so planted faults reach both paths.
 */
#include "core/common/filecopy.h"

#include "core/common/fileio.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_LINUX
#include <cerrno>
#endif

namespace FileCopy {

namespace {

qint64 bufferedCopy(QFile& in, QFile& out, qint64 bytes, qint64 chunk, const std::function<void(qint64)>& copied)
{
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes) {
        // Each read asks for at most what remains, so no more than `bytes` are ever copied.
        const qint64 got = in.read(buffer.data(), std::min(chunk, bytes - done));
        if (got < 0) {
            return -1;
        }
        // A zero-byte read is the source's end: the shorter count so far is returned.
        if (got == 0) {
            break;
        }
        // A short write is a failure, because the unwritten rest of the chunk would otherwise be
        // dropped silently.
        if (FileIo::write(out, buffer.constData(), got) != got) {
            return -1;
        }
        done += got;
        copied(got);
    }
    return done;
}

} // namespace

qint64 copyRange(QFile& in, QFile& out, qint64 bytes, qint64 chunk, const std::function<void(qint64)>& copied)
{
#ifdef Q_OS_LINUX
    // copy_file_range works on the descriptors' own offsets: flush what Qt buffered first.
    if (!out.flush()) {
        return -1;
    }
    // The offsets advance only in these variables, because copy_file_range is given explicit
    // offsets; the seeks at the end bring the QFiles up to date.
    qint64 inOffset = in.pos();
    qint64 outOffset = out.pos();
    qint64 done = 0;
    while (done < bytes) {
        const qint64 n =
            FileIo::copyRange(in.handle(), &inOffset, out.handle(), &outOffset, std::min(chunk, bytes - done));
        if (n < 0) {
            // The fallback is allowed only before any byte has moved, because bufferedCopy starts
            // from the QFiles' positions, which have not changed yet.
            if (done == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) {
                return bufferedCopy(in, out, bytes, chunk, copied); // not offered here: copy through memory
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
        copied(n);
    }
    // The seeks put each QFile where the kernel copy ended, so later reads and writes continue
    // after the copied range.
    if (!in.seek(inOffset) || !out.seek(outOffset)) {
        return -1;
    }
    return done;
#else
    return bufferedCopy(in, out, bytes, chunk, copied);
#endif
}

bool sameRange(QFile& a, QFile& b, qint64 bytes)
{
    constexpr qint64 Chunk = 65536;
    QByteArray left(Chunk, Qt::Uninitialized);
    QByteArray right(Chunk, Qt::Uninitialized);
    for (qint64 done = 0; done < bytes;) {
        const qint64 want = std::min(Chunk, bytes - done);
        // Each file must deliver the full `want`. A shorter read, from the end of the file or an
        // error, makes the ranges count as unequal.
        if (a.read(left.data(), want) != want || b.read(right.data(), want) != want
            || std::memcmp(left.constData(), right.constData(), static_cast<size_t>(want)) != 0) {
            return false;
        }
        done += want;
    }
    return true;
}

} // namespace FileCopy
