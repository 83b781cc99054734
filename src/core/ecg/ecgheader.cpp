/*
 * Parses the display's header fields. Values are read as little-endian 32-bit integers at fixed
 * offsets, the text field is decoded with TextCodec, and the rate is checked with RecordingRules.
 * The gain is scaled, and each of the twelve lead flags is normalised to 0/1 both in storedFlags
 * and in the kept copy of the bytes.
 */
#include "ecgheader.h"

#include "core/common/textcodec.h"
#include "core/recording/recordingrules.h"

#include <QtEndian>

namespace {

constexpr int GainOffset = 56;
constexpr int TextOffset = 76;
constexpr int TextSize = 180;
constexpr int StartOffset = 256;
constexpr int EndOffset = 260;
constexpr int RateOffset = 264;
constexpr int FlagsOffset = 272;

// The offset plus 4 must lie within bytes; parse only calls this after making sure 500 bytes are
// there.
qint32 readInt32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

std::optional<EcgHeader> EcgHeader::parse(const QByteArray& raw, QString* error)
{
    if (raw.size() < Size) {
        if (error != nullptr) {
            *error = QStringLiteral("header shorter than %1 bytes").arg(Size);
        }
        return std::nullopt;
    }
    EcgHeader header;
    header.bytes = raw.left(Size);

    header.text = TextCodec::fromAnsiField(header.bytes.constData() + TextOffset, TextSize);
    // The 32-bit value is sign-extended into the 64-bit field.
    header.startTime = readInt32(header.bytes, StartOffset);
    header.endTime = readInt32(header.bytes, EndOffset);
    header.samplingRate = readInt32(header.bytes, RateOffset);
    if (!RecordingRules::samplingRateAcceptable(header.samplingRate)) {
        if (error != nullptr) {
            *error = QStringLiteral("sampling rate %1").arg(header.samplingRate);
        }
        return std::nullopt;
    }
    const qint32 gain = readInt32(header.bytes, GainOffset);
    // A stored gain of 5000 gives 0.5.
    header.gainFactor = gain == 0 ? 1.0 : gain / 10000.0;

    // A flag is the character "0"/"1" or the byte 0/1: bytes from 0x30 up (as a signed byte) lose 0x30.
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        const auto flag = static_cast<signed char>(header.bytes.at(FlagsOffset + lead));
        // '1' (0x31) gives 1 and byte 1 stays 1; 0x32 gives 2 and is rejected. Bytes from 0x80 up
        // are negative as a signed char, so they pass through unchanged and are rejected.
        const int value = flag >= 0x30 ? flag - 0x30 : flag;
        if (value != 0 && value != 1) {
            if (error != nullptr) {
                *error = QStringLiteral("lead flag %1 has the value %2").arg(lead).arg(value);
            }
            return std::nullopt;
        }
        header.storedFlags[static_cast<std::size_t>(lead)] = static_cast<std::uint8_t>(value);
        // The 0/1 value is written back, so the copy in `bytes` agrees with storedFlags.
        header.bytes[FlagsOffset + lead] = static_cast<char>(value);
    }
    return header;
}

int EcgHeader::storedLeadCount() const
{
    int count = 0;
    // Flags are 0 or 1 after parse, so the sum equals the stored lead count.
    for (const std::uint8_t flag : storedFlags) {
        count += flag;
    }
    return count;
}
