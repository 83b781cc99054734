#pragma once

#include "core/recording/datahead.h"

#include <QByteArray>
#include <QString>

// Builders of recording files and recorder folders for tests.
namespace RecordingFiles {

// A header with the given lead mode, rate and flags (a 12-character string of '0'/'1' written as
// characters, or as byte values when `asBytes`), start time and a recognisable header text.
DATA_HEAD header(int leadMode, int rate, const QByteArray& flags, qint32 start, bool asBytes = false);

// Header followed by `dataBytes` bytes of a deterministic pattern derived from `seed`.
QByteArray file(const DATA_HEAD& head, qint64 dataBytes, int seed = 1);

// A whole recording of `size` bytes (at least the header's): a 12-lead header at 500 samples per
// second, then the pattern of `seed`.
QByteArray recording(qint64 size, int seed = 1);

bool write(const QString& path, const QByteArray& bytes);
QByteArray read(const QString& path);

// A 1000-byte identity file holding the recorder number at 596 and the second text at 716.
QByteArray identity(const QByteArray& number, const QByteArray& second = "HW2.1 FW3.4");

} // namespace RecordingFiles
