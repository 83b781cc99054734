#pragma once

#include <QString>

// A file written beside its place under another name and renamed there once complete: a job that
// fails half way leaves no truncated file, and a file it was to replace stays as it was.
namespace PartFile {

// The name the file is written under: beside its place, so that the rename stays on one file system.
QString partOf(const QString& path);
// When `written`, renames the part over path (replacing a file there); otherwise, or when the rename
// fails, removes the part. True when path now holds the new file.
bool commit(const QString& path, bool written);

} // namespace PartFile
