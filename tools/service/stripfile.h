#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class EcgSamples;

// The strip file of a report, as the transfer endpoint serves it (data kind 3): a little-endian 32-bit
// page count N, N pairs of 32-bit offset and size (offsets from the start of the file), then the page
// images. Pages are PNG images of an A4 sheet at 96 dots per inch, each with a few bands of 10 s of
// up to three leads painted by the program's own ECG view.
namespace StripFile {

// Pages of the first minutes of the recording (at most kMaxPages), captioned with caption; an empty
// array when nothing could be painted.
QByteArray render(const EcgSamples& samples, const QString& caption);

// The file layout around already encoded page images.
QByteArray pack(const QList<QByteArray>& pages);

} // namespace StripFile
