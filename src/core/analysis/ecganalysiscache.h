#pragma once

#include "ecganalysisresult.h"

#include <QString>

#include <optional>

// The analysis results of recordings kept in a folder, one file per recording (named from a hash of
// its path), valid while the recording keeps the size and modification time it had when analysed.
// A file is written whole to a temporary name and renamed into place, so a killed program leaves the
// old file or the new one; a file that fails its checksum or its format is ignored (and rewritten by
// the next analysis).
namespace EcgAnalysisCache {

// The result cached for the recording at path, if it is still valid.
std::optional<EcgAnalysisResult> load(const QString& folder, const QString& path);
// Stores a complete result of the recording at path; false when it could not be written.
bool store(const QString& folder, const QString& path, const EcgAnalysisResult& result);
// The cache file of a recording (whether it exists or not).
QString fileFor(const QString& folder, const QString& path);

} // namespace EcgAnalysisCache
