#pragma once

#include <QByteArray>

#include <cstdint>

// Fixed sizes and message layouts of the transfer connection. Every message is a 64-byte header and a
// zlib stream (compress2, level 9); integers are little-endian.
namespace TransferProtocol {

constexpr int ChunkSize = 720720;                          // upload chunk and download request length
constexpr int RequestHeadSize = 68;                        // identifier, kind, size/offset, chunk/length
constexpr int BodySizeLimit = RequestHeadSize + ChunkSize; // 720788: also the reply capacity
constexpr int HeaderSize = 64;
constexpr int BufferSize = 721083; // compressBound(720788) + header
constexpr int CompressionLevel = 9;
constexpr int TextFieldSize = 56; // token (header) and data identifier (request)

// Header offsets.
constexpr int CommandOffset = 56;
constexpr int FlagOffset = 57;
constexpr int LengthOffset = 60;

enum class Command : std::uint8_t
{
    ReadData = 1,
    Upload = 2
};

// Data kinds of a request.
constexpr std::int32_t KindRecording = 1;
constexpr std::int32_t KindReportPages = 3;

void writeLe32(char* at, std::uint32_t value);
std::uint32_t readLe32(const char* at);

// A zero-terminated text field: at most 55 bytes of text, the rest zero.
void writeTextField(char* at, const QByteArray& text);

// Request content: the 68-byte head, followed by payload bytes for an upload chunk.
// For an upload: third = file size, fourth = chunk number. For a read: third = offset, fourth = length.
QByteArray buildRequest(const QByteArray& dataId, std::int32_t kind, std::int32_t third, std::int32_t fourth,
                        const char* payload = nullptr, int payloadLength = 0);

// Chunk k (from 1) is held by the service when bit 7 - ((k - 1) % 8) of byte (k - 1) / 8 is set.
bool chunkHeld(const char* bitmap, int bitmapLength, int chunk);

} // namespace TransferProtocol
