#pragma once

#include <QByteArray>

#include <cstdint>
#include <future>
#include <map>
#include <vector>

// Builds and compresses upload requests for chunks of one file, a few ahead of the conversation, so
// that level-9 compression of the next chunks runs on the other cores while the current chunk is on
// the wire. The compressed bytes are exactly those a plain compress2 of the request would give.
class ChunkCompressor
{
public:
    struct Chunk
    {
        QByteArray body; // compressed request; empty on failure
        qint64 bytesRead = 0;
        int readErrno = 0; // non-zero when the file could not be read
    };

    // fd stays owned by the caller and open while this object lives; depth = chunks prepared in parallel.
    ChunkCompressor(int fd, QByteArray dataId, std::int32_t fileSize, int depth);
    ~ChunkCompressor();
    ChunkCompressor(const ChunkCompressor&) = delete;
    ChunkCompressor& operator=(const ChunkCompressor&) = delete;

    // Starts preparing the first `depth` of these chunk numbers that are not prepared yet and forgets
    // prepared chunks that are no longer listed.
    void prefetch(const std::vector<int>& upcoming);
    // The prepared chunk (prepared now when it was not prefetched).
    Chunk take(int chunk);

private:
    Chunk prepare(int chunk) const;

    int m_fd;
    QByteArray m_dataId;
    std::int32_t m_fileSize;
    int m_depth;
    std::map<int, std::future<Chunk>> m_pending;
};
