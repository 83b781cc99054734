#pragma once

#include "core/quality/recordingquality.h"

#include <QString>

#include <optional>

class DbConnection;

// The table RECORDINGQUALITY: one row per analysed recording, keyed like the catalogue (file name,
// recorder number, owner), with the path, size and modification time of the file that was analysed so
// that a changed or replaced file is seen. The first summary stored creates it where missing; the
// catalogue's own tables are never touched.
namespace RecordingQualityTable {

// What identifies the analysed contents of a file.
struct FileStamp
{
    qint64 size = 0;
    qint64 modifiedMs = 0; // since 1970

    bool operator==(const FileStamp& other) const = default;
};

// The stamp of an existing regular file; nothing for anything else.
std::optional<FileStamp> stampOf(const QString& path);

// Replaces the row of the recording (creating the table where missing) in one transaction: afterwards it is there
// complete or, if the process died, as it was. Throws DbException.
void store(DbConnection& db, const RecordingKey& key, const FileStamp& stamp, const RecordingQuality& quality);

// The stored summary while it still describes the file at key.path (same path, size and modification
// time); nothing when there is no row or the file has changed or gone. Throws DbException.
std::optional<RecordingQuality> read(DbConnection& db, const RecordingKey& key);

} // namespace RecordingQualityTable
