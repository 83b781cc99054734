#pragma once

#include <QByteArray>
#include <QString>

// The one conversion point for "ANSI" text: names of recording files, texts in recording headers and
// in the recorder's identity file, and the clock file. It is UTF-8 unless the configuration names
// another encoding (for example GBK for recorders that write it). Thread-safe.
namespace TextCodec {

// An iconv encoding name; empty selects UTF-8. Unknown names fall back to UTF-8 (returns false).
bool setEncoding(const QString& name);
QString encoding();

QString fromAnsi(const QByteArray& bytes);
QByteArray toAnsi(const QString& text);

// Text of a NUL-terminated field of at most `size` bytes starting at `data` (no terminator needed when
// the field is full).
QString fromAnsiField(const char* data, int size);

} // namespace TextCodec
