#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// The 500-byte header at the start of every recording file. The bytes are kept as read, so that the
// parts this program does not interpret (0-55, 60-75, 284-499) are carried unchanged; the fields below
// are read and written at their offsets, little-endian.
class DATA_HEAD
{
public:
    static constexpr int Size = 500;
    static constexpr int LeadCount = 12;

    // Byte offsets of the interpreted fields.
    static constexpr int GainOffset = 56;
    static constexpr int TextOffset = 76;
    static constexpr int TextSize = 180;
    static constexpr int StartTimeOffset = 256;
    static constexpr int EndTimeOffset = 260;
    static constexpr int SamplingRateOffset = 264;
    static constexpr int LeadModeOffset = 268;
    static constexpr int LeadFlagsOffset = 272;

    DATA_HEAD(); // all zero

    // The first 500 bytes of `bytes`; shorter input is padded with zeros.
    static DATA_HEAD fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;
    const char* data() const { return reinterpret_cast<const char*>(m_bytes.data()); }

    qint32 gainFactor() const { return field(GainOffset); }
    qint32 startTime() const { return field(StartTimeOffset); }
    qint32 endTime() const { return field(EndTimeOffset); }
    qint32 samplingRate() const { return field(SamplingRateOffset); }
    qint32 leadMode() const { return field(LeadModeOffset); }
    QByteArray headerText() const;

    void setGainFactor(qint32 value) { setField(GainOffset, value); }
    void setStartTime(qint32 value) { setField(StartTimeOffset, value); }
    void setEndTime(qint32 value) { setField(EndTimeOffset, value); }
    void setSamplingRate(qint32 value) { setField(SamplingRateOffset, value); }
    void setLeadMode(qint32 value) { setField(LeadModeOffset, value); }
    void setHeaderText(const QByteArray& text); // cut to 179 bytes, NUL-terminated

    // Raw flag byte of a lead (0 = I ... 11 = V6).
    quint8 leadFlagByte(int lead) const;
    void setLeadFlagByte(int lead, quint8 value);
    // The flag's value: b - 0x30 when b, as a signed byte, is at least 0x30; b itself otherwise. So
    // '0'/'1' and 0/1 mean the same, and bytes above 0x7f count as negative numbers.
    int leadFlagValue(int lead) const;
    // Sum of the twelve flag values: the number of samples in one frame.
    int storedLeadCount() const;

    // Lead mode 1 recorders mislabel one lead: aVL is cleared (byte 0) and V5 set (character '1').
    void applyLeadModeCorrection();

    // Samples per second used for durations: 250 when the field says exactly 250, 500 otherwise.
    int durationRate() const { return samplingRate() == 250 ? 250 : 500; }

    // Seconds of data in a file of `fileSize` bytes: ((size - 500) / S / 2) / rate, S = stored lead
    // count or 8 when that is 0 or less (an unusable flag set must not divide by zero).
    qint64 durationForSize(qint64 fileSize) const;

    bool isAllZeroTimes() const { return startTime() == 0 && endTime() == 0; }

private:
    qint32 field(int offset) const;
    void setField(int offset, qint32 value);

    std::array<quint8, Size> m_bytes{};
};
