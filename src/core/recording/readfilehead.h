#pragma once

#include "core/recording/datahead.h"

#include <QString>

// Reads and corrects the header of one recording file on the recorder:
// - a file that cannot be opened, sized or read gives an all-zero header (open, seek and read
//   failures are logged); after a seek or read failure its size is taken off `total`, the caller's sum
//   of the bytes it still means to copy, so progress stays based on what will really be copied;
// - a file below 2048 bytes is deleted and gives a header with start and end time 0;
// - otherwise `endPosition` is set to the file size (low 32 bits), lead mode 1 is corrected and the end
//   time is recomputed from the size.
DATA_HEAD ReadFileHead(const QString& path, qint64& total, quint32& endPosition);
