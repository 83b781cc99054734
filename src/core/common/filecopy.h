#pragma once

#include <QtGlobal>

#include <functional>

class QFile;

// Copies a range of one open file into another, from their current positions, in chunks; after each
// chunk `copied(bytes)` is called (for progress). Where the system can copy inside the kernel it does,
// so the data never pass through this process; otherwise it reads and writes through a buffer.
namespace FileCopy {

// Copies up to `bytes` (stops early at the source's end). Returns the bytes copied, or -1 when a read
// or write failed (part of the range may then have been written). Both positions advance.
qint64 copyRange(QFile& in, QFile& out, qint64 bytes, qint64 chunk, const std::function<void(qint64)>& copied);

// True when both files hold `bytes` more bytes from their current positions and these are equal.
// Both positions advance by what was read.
bool sameRange(QFile& a, QFile& b, qint64 bytes);

} // namespace FileCopy
