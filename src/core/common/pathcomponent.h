#pragma once

#include <QString>

// Text that came from the recorder or the service (recorder numbers, file names) becomes part of paths
// in the local store. It is used only when it forms exactly one harmless path component.
namespace PathComponent {

// Longest component accepted: file systems allow 255 bytes; the recorder writes far less.
constexpr int MaxLength = 128;

// True for a non-empty name of at most MaxLength characters that is not "." or "..", holds no '/' or
// '\\', no ':' (a drive or stream on Windows), no NUL, control character or U+FFFD (a name that was not
// valid text in the file system's encoding).
bool isSafe(const QString& name);

} // namespace PathComponent
