#pragma once

#include "core/common/prompter.h"

#include <QString>
#include <QStringList>

// The recorder identifies itself by "ecg_config.dat" in its root folder: exactly 1000 bytes, the
// recorder number (whose first seven characters name the model) at offset 596 (120 bytes) and a second
// identification text at offset 716 (284 bytes), both NUL-terminated ANSI text.
namespace RecorderIdentity {

constexpr int ConfigSize = 1000;
constexpr int NumberOffset = 596;
constexpr int NumberSize = 120;
constexpr int SecondOffset = 716;
constexpr int SecondSize = 284;
constexpr int ModelLength = 7;

inline QString configFileName()
{
    return QStringLiteral("ecg_config.dat");
}

// Accepted models in the order they are tried.
const QStringList& acceptedModels();

// Reads the identity file. A missing file fails silently (empty message); an unreadable file, a size
// other than 1000 bytes or a short read fail with the user text in `message`.
bool ReadRecorderConfig(const QString& path, QString& number, QString& second, QString& message);

// Identifies the recorder mounted at `root`: true when the identity file was read, its model is
// accepted and its number can name a folder of the local store (anything else is refused and logged).
// `number` is filled whenever the file was read.
bool IdentifyRecorder(const QString& root, QString& number, QString& second, QString& message);

// The drive scan: the first of `roots` that IdentifyRecorder accepts (empty when none does). The failure
// texts of the roots tried before it are appended to `failures` when given.
QString FindRecorder(const QStringList& roots, QString& number, QString& second, QStringList* failures = nullptr);

// A failure text of ReadRecorderConfig as the text a box shows: the known ones (4017 open, 4018 read,
// 4019 size) by their string-table id, so that they appear in the interface's language; any other as it is.
Prompter::Text failureText(const QString& message);

} // namespace RecorderIdentity
