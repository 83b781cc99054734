#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Builds small recording files for the ECG tests: a 500-byte header with the fields the display reads,
// followed by interleaved little-endian 16-bit frames.
struct EcgTestFile
{
    QByteArray flags = QByteArrayLiteral("110000111111"); // 12 bytes, characters or bytes
    qint32 samplingRate = 500;
    qint32 gain = 10000;
    qint32 startTime = 1718000000;
    qint32 endTime = 1718000010;
    QByteArray text = QByteArrayLiteral("TEST");
    std::vector<qint16> samples; // interleaved frames of the stored leads
    QByteArray tail;             // extra bytes after the frames (a partial frame)

    QByteArray bytes() const;
    // Writes the file; false when it could not be written.
    bool write(const QString& path) const;
    // Frames of `stored` leads where sample f of stored channel c is value(f, c).
    template <typename F> void fill(int frames, int stored, F value)
    {
        samples.clear();
        for (int f = 0; f < frames; ++f) {
            for (int c = 0; c < stored; ++c) {
                samples.push_back(static_cast<qint16>(value(f, c)));
            }
        }
    }
};
