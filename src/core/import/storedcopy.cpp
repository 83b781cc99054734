/*
 * Compares a recorder file with a stored one byte by byte: headers with their time bytes zeroed,
 * then the samples after the header. isCopyOf checks whole files of equal size; matchSegment
 * checks a source's frames where a merge would append them and fills the SegmentCopy positions.
 */
#include "core/import/storedcopy.h"

#include "core/common/filecopy.h"
#include "core/common/log.h"
#include "core/import/copyfilercd.h"

#include <QFile>

#include <algorithm>

namespace StoredCopy {

namespace {

bool sameHeader(const DATA_HEAD& a, const DATA_HEAD& b)
{
    QByteArray left = a.toBytes();
    QByteArray right = b.toBytes();
    for (QByteArray* bytes : {&left, &right}) {
        // Eight bytes from StartTimeOffset hold both times, so headers differing only there
        // compare equal.
        bytes->replace(DATA_HEAD::StartTimeOffset, 8, QByteArray(8, '\0')); // start and end time
    }
    return left == right;
}

// Both files open for reading, or the failing one logged.
bool openBoth(QFile& source, QFile& stored)
{
    for (QFile* file : {&source, &stored}) {
        if (!file->open(QIODevice::ReadOnly)) {
            MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(file->fileName()));
            return false;
        }
    }
    return true;
}

// `bytes` of the source from `sourceAt` equal those of the stored file from `storedAt`.
bool sameAt(QFile& source, qint64 sourceAt, QFile& stored, qint64 storedAt, qint64 bytes)
{
    return source.seek(sourceAt) && stored.seek(storedAt) && FileCopy::sameRange(source, stored, bytes);
}

} // namespace

DATA_HEAD header(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return DATA_HEAD::fromBytes(file.read(DATA_HEAD::Size));
}

bool isCopyOf(const QString& stored, const QString& source, const DATA_HEAD& head)
{
    QFile in(source);
    QFile copy(stored);
    // Sizes are compared before any sample is read; the stored header is read back from the disk.
    if (!openBoth(in, copy) || in.size() != copy.size() || !sameHeader(header(stored), head)) {
        return false;
    }
    return sameAt(in, DATA_HEAD::Size, copy, DATA_HEAD::Size, in.size() - DATA_HEAD::Size);
}

quint8 matchSegment(const QString& source, const QString& stored, const DATA_HEAD& head, int segmentIndex,
                    SegmentCopy& io)
{
    io.failed = false;
    QFile in(source);
    QFile copy(stored);
    if (!openBoth(in, copy)) {
        return CopyResult::OpenFailed;
    }
    if (segmentIndex == 0 && !sameHeader(header(stored), head)) {
        return CopyResult::WouldExceed;
    }
    const qint64 at = segmentIndex == 0 ? DATA_HEAD::Size : io.destinationSize;
    // A frame is two bytes per stored lead, at least 1 so the modulo never divides by zero; with 3
    // leads, 1000 bytes left become 996.
    const int frame = std::max(head.storedLeadCount() * 2, 1);
    qint64 left = in.size() - io.sourceStart;
    left -= left % frame;
    const qint64 room = copy.size() - at;
    // Done needs the whole remainder inside the stored file: at 500, room 1500, left 996 gives
    // destinationSize 1496.
    if (left > 0 && left <= room && sameAt(in, io.sourceStart, copy, at, left)) {
        io.destinationSize = static_cast<quint32>(at + left);
        io.sourceStop = in.size();
        return CopyResult::Done;
    }
    // A stored file ending inside the source counts only on a frame boundary: room 600, frame 6
    // gives sourceStop = sourceStart + 600.
    if (room > 0 && left > room && room % frame == 0 && sameAt(in, io.sourceStart, copy, at, room)) {
        io.destinationSize = static_cast<quint32>(copy.size());
        io.sourceStop = io.sourceStart + room;
        return CopyResult::LimitReached;
    }
    return CopyResult::WouldExceed;
}

} // namespace StoredCopy
