/*
 * Encodes the connection's fixed layouts: little-endian integers, zero-padded text fields,
 * requests, and the service's bitmap of held chunks.
 */
#include "core/transfer/transferprotocol.h"

#include <cstring>

namespace TransferProtocol {

void writeLe32(char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

std::uint32_t readLe32(const char* at)
{
    std::uint32_t value = 0;
    // Builds the value from the most significant byte at[3] down, so the bytes 01 00 00 00 read as
    // 1.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(at[i]);
    }
    return value;
}

void writeTextField(char* at, const QByteArray& text)
{
    std::memset(at, 0, TextFieldSize);
    // At most 55 bytes are copied, so the field ends in a zero even when the text is longer.
    std::memcpy(at, text.constData(), static_cast<size_t>(qMin<qsizetype>(text.size(), TextFieldSize - 1)));
}

QByteArray buildRequest(const QByteArray& dataId, std::int32_t kind, std::int32_t third, std::int32_t fourth,
                        const char* payload, int payloadLength)
{
    // Head layout: text field at 0, kind at 56, third at 60, fourth at 64, and the payload from
    // 68.
    QByteArray request(RequestHeadSize + payloadLength, '\0');
    char* data = request.data();
    writeTextField(data, dataId);
    writeLe32(data + 56, static_cast<std::uint32_t>(kind));
    writeLe32(data + 60, static_cast<std::uint32_t>(third));
    writeLe32(data + 64, static_cast<std::uint32_t>(fourth));
    if (payloadLength > 0) {
        std::memcpy(data + RequestHeadSize, payload, static_cast<size_t>(payloadLength));
    }
    return request;
}

bool chunkHeld(const char* bitmap, int bitmapLength, int chunk)
{
    // Chunk 10 is byte 1, bit 7 - 1 = 6, the second most significant. A chunk below 1 or past the
    // bitmap counts as not held.
    const int byte = (chunk - 1) / 8;
    if (chunk < 1 || byte >= bitmapLength) {
        return false;
    }
    return (static_cast<std::uint8_t>(bitmap[byte]) >> (7 - (chunk - 1) % 8)) & 1u;
}

} // namespace TransferProtocol
