/*
 * Writes a synthetic recording: a zeroed 500-byte header with a few little-endian fields set, then
 * frames of Stored little-endian 16-bit samples, then zero padding up to the exact requested size.
 */
#include "benchrecording.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace BenchRecording {

bool write(const QString& path, qint64 fileSize)
{
    QFile file(path);
    // Only the size is compared, so any existing file of that size is reused without being read.
    if (file.exists() && file.size() == fileSize) {
        return true;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // E.g. sizeForSeconds(600) = 4800500 bytes gives (4800500 - 500) / 16 = 300000 frames.
    const qint64 frames = (fileSize - 500) / (2 * Stored);
    QByteArray header(500, '\0');
    qToLittleEndian<qint32>(10000, header.data() + 56);
    qToLittleEndian<qint32>(1718000000, header.data() + 256);
    qToLittleEndian<qint32>(static_cast<qint32>(1718000000 + frames / Rate), header.data() + 260);
    qToLittleEndian<qint32>(Rate, header.data() + 264);
    qToLittleEndian<qint32>(12, header.data() + 268);
    header.replace(272, 12, "110000111111");
    file.write(header);
    QByteArray chunk;
    for (qint64 f = 0; f < frames; ++f) {
        const int phase = static_cast<int>(f % 400);
        const double beat = phase < 20 ? 700 * std::sin(phase * 3.14159 / 20) : 0;
        const double wander = 150 * std::sin(static_cast<double>(f) / 900.0);
        for (int c = 0; c < Stored; ++c) {
            // A half-sine pulse over the first 20 of every 400 frames, scaled per channel from a
            // quarter to twice its height; the noise term stays within -14..14.
            const auto value = static_cast<qint16>(beat * (c + 1) / 4 + wander + ((f * 7919 + c * 31) % 29) - 14);
            char le[2];
            qToLittleEndian(value, le);
            chunk.append(le, 2);
        }
        // Flushing every 4 MiB keeps the buffer from holding the whole file.
        if (chunk.size() >= (1 << 22)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    // Pads the bytes left over from a partial frame; for 400 MiB that is 12 bytes.
    file.write(QByteArray(static_cast<int>(fileSize - file.size()), '\0'));
    return file.size() == fileSize;
}

} // namespace BenchRecording
