#pragma once

#include <QStringList>
#include <QtGlobal>

class Prompter;

// The first phase of an import: the recording files in the recorder's root folder.
struct RecorderScanResult
{
    QStringList candidates; // names of acceptable files, in the order the folder listed them
    qint64 total = 0;       // sum of their sizes
    int shortDeleted = 0;   // files below 2048 bytes, deleted from the recorder
};

namespace RecorderScan {

// Every "*.rcd" name in `root` (the arrival check counts them without looking closer), names that are
// not valid text in the file system's encoding included (with U+FFFD in them).
QStringList recordingNames(const QString& root);

// Names of the wrong length are reported and kept; files below 2048 bytes are deleted (one warning per
// scan); names that cannot safely name a file of the local store are reported (shown as FileNameText
// shows them) and logged, and whatever is not a regular file (a symbolic link, FIFO, device or folder)
// is logged; both are skipped without being opened or deleted.
RecorderScanResult scan(const QString& root, bool mergeVariant, Prompter& prompter);

// String id of the warning for an empty candidate list, mentioning deleted short files.
int noCandidatesTextId(const RecorderScanResult& result);

} // namespace RecorderScan
