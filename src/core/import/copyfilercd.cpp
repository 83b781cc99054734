#include "core/import/copyfilercd.h"

#include "core/common/filecopy.h"
#include "core/common/fileio.h"
#include "core/common/filesync.h"
#include "core/common/log.h"
#include "core/common/regularfile.h"
#include "core/import/importprogress.h"
#include "core/recording/recordingrules.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Read size of the segment copier (0x36000 bytes), rounded down to whole frames.
constexpr qint64 ChunkSize = 221184;

bool limitPassed(int leadMode, qint64 position)
{
    const int limit = RecordingRules::limitMiB(leadMode);
    return limit > 0 && position / RecordingRules::mebibyte() > limit;
}

} // namespace

quint8 CopyFileRcd(ImportProgress& progress, const QString& source, const QString& destination, const DATA_HEAD& head,
                   int segmentIndex, SegmentCopy& io)
{
    io.failed = false;
    QFile in;
    if (!RegularFile::openForReading(in, source, RegularFile::Links::Refuse).isEmpty()) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(source));
        return CopyResult::OpenFailed;
    }
    QFile out(destination);
    // A new destination never replaces a file of the store (the caller chose a free name); only what
    // this call created is removed again when it fails.
    const bool created = segmentIndex == 0;
    const QIODevice::OpenMode mode =
        created ? QIODevice::WriteOnly | QIODevice::NewOnly : QIODevice::ReadWrite | QIODevice::ExistingOnly;
    if (!out.open(mode)) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(destination));
        return CopyResult::OpenFailed;
    }
    const auto giveUp = [&out, created] {
        out.close();
        if (created) {
            out.remove();
        }
        return CopyResult::OpenFailed;
    };
    const qint64 sourceSize = in.size();
    const qint64 destinationStart = out.size();
    if (segmentIndex > 0) {
        if (sourceSize < RecordingRules::MinimumFileSize) {
            in.close();
            if (!QFile::remove(source)) {
                MLOG_DEBUG(QStringLiteral("删除文件失败，%1").arg(source));
            }
            return CopyResult::TooShort;
        }
        if (!RecordingRules::sizeAcceptable(head.leadMode(), sourceSize + destinationStart, true)) {
            io.destinationSize = static_cast<quint32>(destinationStart);
            return CopyResult::WouldExceed;
        }
        out.seek(destinationStart);
    } else if (FileIo::write(out, head.data(), DATA_HEAD::Size) != DATA_HEAD::Size) {
        MLOG_DEBUG(QStringLiteral("写文件头失败，%1").arg(destination));
        return giveUp();
    }
    if (!in.seek(io.sourceStart)) {
        MLOG_DEBUG(QStringLiteral("移动文件指针位置失败，%1").arg(source));
        return giveUp();
    }

    progress.restartCount(DATA_HEAD::Size);
    // Only whole frames (one sample of every stored lead) are copied: a partial frame at the end of a
    // segment would shift every frame appended after it.
    const int frame = head.storedLeadCount() * 2;
    qint64 left = sourceSize - io.sourceStart;
    if (frame > 0) {
        left -= left % frame;
    }
    qint64 position = io.sourceStart;
    for (;;) {
        if (left == 0) {
            io.destinationSize = static_cast<quint32>(out.size());
            io.sourceStop = sourceSize;
            if (!FileSync::syncFile(out) || !FileSync::syncFolder(QFileInfo(destination).absolutePath())) {
                break;
            }
            return RecordingRules::sizeAcceptable(head.leadMode(), io.destinationSize, true) ? CopyResult::Done
                                                                                             : CopyResult::LimitReached;
        }
        if (limitPassed(head.leadMode(), out.pos())) {
            // The source keeps the data not copied; the caller continues it in a new destination.
            io.destinationSize = static_cast<quint32>(out.size());
            io.sourceStop = position;
            if (!FileSync::syncFile(out) || !FileSync::syncFolder(QFileInfo(destination).absolutePath())) {
                break;
            }
            return CopyResult::LimitReached;
        }
        const qint64 want = std::min(left, ChunkSize - ChunkSize % std::max(frame, 1));
        const qint64 got =
            FileCopy::copyRange(in, out, want, want, [&progress](qint64 bytes) { progress.addCopied(bytes); });
        if (got != want) {
            break;
        }
        position += got;
        left -= got;
    }
    // Read or write failure: the destination goes back to what it held before this segment (a new one
    // goes altogether), the source stays on the recorder.
    MLOG_DEBUG(QStringLiteral("读取文件失败，%1").arg(source));
    if (created) {
        giveUp();
    } else {
        out.resize(destinationStart);
    }
    io.destinationSize = static_cast<quint32>(destinationStart);
    io.failed = true;
    return CopyResult::Done;
}
