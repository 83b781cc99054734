#pragma once

#include <QString>

class QFile;

// Durability for files whose original is about to be deleted: the copy's data and its directory entry
// must be on the disk first, or a power cut or a killed process could lose the recording.
namespace FileSync {

// Flushes Qt's buffer and the operating system's cache of an open file; false on failure.
bool syncFile(QFile& file);
// Makes the folder's entries (a new or renamed file) durable; false on failure.
bool syncFolder(const QString& folder);

} // namespace FileSync
