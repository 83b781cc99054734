#pragma once

#include "core/recording/datahead.h"

#include <QString>
#include <QtGlobal>

class ImportProgress;

// Result codes of the segment copier.
namespace CopyResult {
constexpr quint8 Done = 0;           // copied or appended completely (or a read/write failure, see below)
constexpr quint8 TooShort = 252;     // segment to append below 2048 bytes: deleted, nothing appended
constexpr quint8 LimitReached = 253; // destination reached the lead mode's limit, or fails the strict test
constexpr quint8 WouldExceed = 254;  // appending would fail the strict size test: nothing appended
constexpr quint8 OpenFailed = 255;   // open, header write or positioning failed: nothing done
} // namespace CopyResult

// In/out values of one segment copy beyond the result code.
struct SegmentCopy
{
    // Where the source's samples to copy begin: 500, or further on when an earlier copy of the same
    // source stopped at the size limit.
    qint64 sourceStart = DATA_HEAD::Size;
    // Out: the destination's size (its end) after this call.
    quint32 destinationSize = 0;
    // Out, with LimitReached: source offset of the first byte not copied; the source size when all of
    // it was copied.
    qint64 sourceStop = 0;
    // Out, with Done: a read or write failed; the destination was cut back to its size before this
    // segment (a new one removed).
    bool failed = false;
};

// Copies a recording (segmentIndex 0: a new destination starting with `head`, which must not exist
// yet) or appends its samples (segmentIndex > 0: its own header skipped) to the destination. What was
// stored is flushed to the disk with the folder before a result says so. The source stays on the
// recorder: the caller deletes it once the destination is catalogued (a segment below 2048 bytes,
// which holds nothing to store, is deleted here).
quint8 CopyFileRcd(ImportProgress& progress, const QString& source, const QString& destination, const DATA_HEAD& head,
                   int segmentIndex, SegmentCopy& io);
