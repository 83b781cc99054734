/*
 * Serialises an EcgTestFile into a zero-filled 500-byte header with its fields at fixed offsets,
 * followed by the samples as little-endian 16-bit values and then any tail bytes; write stores the
 * result.
 */
#include "ecgtestfile.h"

#include <QFile>
#include <QtEndian>

namespace {

void putInt32(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

QByteArray EcgTestFile::bytes() const
{
    QByteArray out(500, '\0');
    putInt32(out, 56, gain);
    out.replace(76, text.size(), text);
    putInt32(out, 256, startTime);
    putInt32(out, 260, endTime);
    putInt32(out, 264, samplingRate);
    // The lead count is always 12, whatever the flags say.
    putInt32(out, 268, 12);
    // Only 12 flag bytes keep the header at 500 bytes; shorter flags shrink it and move the
    // samples forward.
    out.replace(272, 12, flags.left(12));
    for (const qint16 sample : samples) {
        char le[2];
        qToLittleEndian(sample, le);
        out.append(le, 2);
    }
    out.append(tail);
    return out;
}

bool EcgTestFile::write(const QString& path) const
{
    const QByteArray content = bytes();
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}
