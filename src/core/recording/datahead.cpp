/*
 * Keeps a recording header as its raw 500 bytes and reads or writes each interpreted field in
 * place, so untouched bytes survive fromBytes and toBytes unchanged. The lead flags feed
 * storedLeadCount, which durationForSize combines with the sampling rate to turn a file size into
 * seconds.
 */
#include "core/recording/datahead.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

DATA_HEAD::DATA_HEAD() = default;

DATA_HEAD DATA_HEAD::fromBytes(const QByteArray& bytes)
{
    DATA_HEAD head;
    // At most 500 bytes are copied and the rest of the zero-initialised array stays 0, so a
    // 100-byte input leaves bytes 100-499 at 0.
    std::memcpy(head.m_bytes.data(), bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), Size)));
    return head;
}

QByteArray DATA_HEAD::toBytes() const
{
    return QByteArray(data(), Size);
}

QByteArray DATA_HEAD::headerText() const
{
    const char* text = data() + TextOffset;
    return QByteArray(text, static_cast<qsizetype>(strnlen(text, TextSize)));
}

void DATA_HEAD::setHeaderText(const QByteArray& text)
{
    // The whole field is zeroed before at most 179 bytes are copied, so byte 255 (76 + 179) is
    // always NUL.
    std::fill_n(m_bytes.begin() + TextOffset, TextSize, quint8(0));
    std::memcpy(m_bytes.data() + TextOffset, text.constData(),
                static_cast<size_t>(std::min<qsizetype>(text.size(), TextSize - 1)));
}

quint8 DATA_HEAD::leadFlagByte(int lead) const
{
    return m_bytes[static_cast<size_t>(LeadFlagsOffset + lead)];
}

void DATA_HEAD::setLeadFlagByte(int lead, quint8 value)
{
    m_bytes[static_cast<size_t>(LeadFlagsOffset + lead)] = value;
}

int DATA_HEAD::leadFlagValue(int lead) const
{
    const auto b = static_cast<qint8>(leadFlagByte(lead));
    // Example: '1' (0x31) gives 1, byte 1 gives 1, and byte 0xff is -1 as qint8 and stays -1.
    return b >= 0x30 ? b - 0x30 : b;
}

int DATA_HEAD::storedLeadCount() const
{
    int sum = 0;
    for (int lead = 0; lead < LeadCount; ++lead) {
        sum += leadFlagValue(lead);
    }
    return sum;
}

void DATA_HEAD::applyLeadModeCorrection()
{
    if (leadMode() == 1) {
        setLeadFlagByte(4, 0);
        setLeadFlagByte(10, '1');
    }
}

qint64 DATA_HEAD::durationForSize(qint64 fileSize) const
{
    int leads = storedLeadCount();
    if (leads <= 0) { // damaged flags (negative bytes) count like an empty set
        leads = 8;
    }
    // Example: 8 leads, rate 500, a file of 480500 bytes gives (480000 / 8) / 2 / 500 = 60
    // seconds.
    return ((fileSize - Size) / leads) / 2 / durationRate();
}

qint32 DATA_HEAD::field(int offset) const
{
    return qFromLittleEndian<qint32>(m_bytes.data() + offset);
}

void DATA_HEAD::setField(int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, m_bytes.data() + offset);
}
