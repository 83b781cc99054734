/*
 * Builds recording bytes for tests: header() fills a DATA_HEAD, marks two bytes of its serialised
 * form and parses it back, file() appends a reproducible byte pattern after a header, and
 * recording() chains both with fixed 12-lead settings. The other functions write and read whole
 * files through QFile and lay out an identity block.
 */
#include "support/recordingfiles.h"

#include <QFile>

#include <cstring>

namespace RecordingFiles {

DATA_HEAD header(int leadMode, int rate, const QByteArray& flags, qint32 start, bool asBytes)
{
    DATA_HEAD head;
    head.setGainFactor(10000);
    head.setHeaderText("TEST RECORDING");
    head.setStartTime(start);
    head.setSamplingRate(rate);
    head.setLeadMode(leadMode);
    // Flags stop at LeadCount or at the end of the string; with asBytes the character '1' becomes
    // the byte value 1 instead of its character code 49.
    for (int lead = 0; lead < DATA_HEAD::LeadCount && lead < flags.size(); ++lead) {
        const char c = flags.at(lead);
        head.setLeadFlagByte(lead, asBytes ? static_cast<quint8>(c - '0') : static_cast<quint8>(c));
    }
    QByteArray bytes = head.toBytes();
    bytes[3] = 'x'; // a byte outside the interpreted fields, which must survive every copy
    bytes[290] = 'y';
    // The returned header is parsed from the marked bytes, not the object filled above.
    return DATA_HEAD::fromBytes(bytes);
}

QByteArray file(const DATA_HEAD& head, qint64 dataBytes, int seed)
{
    QByteArray bytes = head.toBytes();
    // Resizing keeps the header at the front; every byte after DATA_HEAD::Size is then overwritten
    // by the pattern.
    bytes.resize(DATA_HEAD::Size + dataBytes);
    // The seed is mixed into the starting state, and each byte is the top 8 bits of one linear
    // congruential step, so the same seed always gives the same data.
    quint32 state = static_cast<quint32>(seed) * 2654435761u + 1;
    for (qint64 i = DATA_HEAD::Size; i < bytes.size(); ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

QByteArray recording(qint64 size, int seed)
{
    // size includes the header, so the data part is size minus DATA_HEAD::Size; the fixed start
    // time makes equal arguments give equal bytes.
    return file(header(12, 500, "111111111111", 1717200000), size - DATA_HEAD::Size, seed);
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write fails just as an open that fails does.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray identity(const QByteArray& number, const QByteArray& second)
{
    QByteArray bytes(1000, '\0');
    // Each text is cut to its field length, 119 and 283 bytes, and every other byte of the 1000
    // stays zero.
    std::memcpy(bytes.data() + 596, number.constData(), static_cast<size_t>(qMin<qsizetype>(number.size(), 119)));
    std::memcpy(bytes.data() + 716, second.constData(), static_cast<size_t>(qMin<qsizetype>(second.size(), 283)));
    return bytes;
}

} // namespace RecordingFiles
