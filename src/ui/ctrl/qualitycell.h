#pragma once

#include "core/data/datafileinformation.h"
#include "core/quality/recordingquality.h"
#include "ui/ctrl/listrows.h"

#include <QString>

#include <optional>

// What a list of local recordings (the upload list, the ECG tab's library) shows of the local
// analysis' summary of a recording.
namespace QualityCell {

// The stored summary while it still describes the record's file; nothing when there is none, it is
// stale, or the table cannot be read (logged: the list shows the row without it).
std::optional<RecordingQuality> stored(const DataFileInformation& record, const QString& userNumber);

// The cell of a summary.
UploadQualityCell of(const RecordingQuality& quality);

// The cell's words in the interface language: the verdict and usable share, or "analysing".
QString text(const UploadQualityCell& cell);
// Why a recording cannot be analysed; empty for every other cell.
QString toolTip(const UploadQualityCell& cell);

} // namespace QualityCell
