#pragma once

#include "core/data/datafileinformation.h"

#include <QList>
#include <QString>

#include <optional>

// The recordings of one user that the local catalogue holds, newest first: the ECG tab's library.
// Rows in state 4 are left out, as the upload list leaves them out.
namespace RecordingLibrary {

// Bounds the rows read, so that a catalogue of any size opens the tab at once.
constexpr int MaxRows = 5000;

// Nothing on a database error (logged).
std::optional<QList<DataFileInformation>> load(const QString& userNumber);

} // namespace RecordingLibrary
