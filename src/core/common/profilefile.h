#pragma once

#include <QString>

// A Windows-style profile (INI) file: "[section]" headers and "key=value" lines. Section and key names
// are compared without regard to case, the first of duplicate sections or keys wins, lines without '='
// and comment lines are ignored when reading and kept byte for byte when writing. The file is UTF-8, or
// UTF-16 (little or big endian) when it starts with that byte-order mark; it is written back in its own
// encoding.
namespace ProfileFile {

// Profile reads fill a 260-character buffer: longer values come back cut to 259 characters.
constexpr int MaxValueLength = 259;

// A settings file is a few hundred bytes (a value longer than the cut above may stand in it, so the bound
// leaves room for some); a larger file than this is not a settings file and is neither
// read nor rewritten.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// The value, or an empty string when the file, section or key is missing. Only a regular file (or a
// link to one) of at most MaxFileSize bytes is read; any other is logged and read as empty.
QString readString(const QString& path, const QString& section, const QString& key);

// Why the file is not read (see readString), for the user; empty when it is read or is missing.
QString refusal(const QString& path);

// Whether a section or key name can stand in the file as itself: a line break, "[", "]" or "=" in a
// name would end the name early or turn its line into another section header or key.
bool isValidName(const QString& name);

// Writes key=value into the section, creating the file, section or key when missing. The file is
// replaced through a temporary file, so a failed write leaves the old file intact. A line break in
// the value ends it: one value can never add lines of its own. A section or key name that is not
// valid is refused before anything is written, and so is a file that is not read (see readString) and a
// UTF-16 file that cannot be written back exactly as it was (an odd byte, an unpaired surrogate).
// Returns false when the write was refused or failed.
bool writeString(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace ProfileFile
