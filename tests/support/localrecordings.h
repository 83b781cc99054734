#pragma once

#include "core/data/datafileinformation.h"

#include <QByteArray>
#include <QString>

// Recordings in the local store and their catalogue rows, as tests of transfers need them.
namespace LocalRecordings {

// A recording of `size` bytes, a header and made-up samples (the same for the same name; below the
// header's size only its start), in the user's store folder of the recorder, with a catalogue row in
// status 0 as an import leaves it; an empty record when either fails.
DataFileInformation add(const QString& userNumber, const QString& device, const QString& fileName, qint64 size);
// The status of the user's catalogue row of that file name; -1 when there is none.
int catalogueStatus(const QString& userNumber, const QString& fileName);
// Lower-case hex SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray sha256Of(const QString& path);

} // namespace LocalRecordings
