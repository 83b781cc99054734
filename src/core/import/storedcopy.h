#pragma once

#include "core/recording/datahead.h"

#include <QString>
#include <QtGlobal>

struct SegmentCopy;

// Recognises a recording on the recorder that the store already holds: a recorder that refused to
// delete it after an earlier import brings it again. The samples decide, and the header apart from
// its two times (the end time is recomputed on import, the start time may be corrected in the subject
// dialog); a different recording that merely has the same name never matches.
namespace StoredCopy {

// The header at the head of a stored file (all zero when it cannot be read).
DATA_HEAD header(const QString& path);

// Plain import: `stored` is the copy of `source` whose corrected header is `head`.
bool isCopyOf(const QString& stored, const QString& source, const DATA_HEAD& head);

// Merging import, the counterpart of the segment copier for a combined file already stored: instead
// of appending, it checks that the stored file holds the source's whole frames (from io.sourceStart) at
// the position where they would be appended (500 for segment 0, whose header is compared too;
// io.destinationSize otherwise). Results as the copier's, nothing is written or deleted:
// - Done: held completely; io.destinationSize = the position after them, io.sourceStop = source size;
// - LimitReached: the stored file ends inside the source and holds it up to there (a combined file
//   closed at its size limit); io.destinationSize = its size, io.sourceStop = the first byte not held;
// - WouldExceed: not held there (a different recording, the stored file ends before it, or a read
//   failed);
// - OpenFailed: a file cannot be opened.
quint8 matchSegment(const QString& source, const QString& stored, const DATA_HEAD& head, int segmentIndex,
                    SegmentCopy& io);

} // namespace StoredCopy
