#include "core/transfer/chunkcompressor.h"

#include "core/transfer/transferprotocol.h"

#include <zlib.h>

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace TransferProtocol;

ChunkCompressor::ChunkCompressor(int fd, QByteArray dataId, std::int32_t fileSize, int depth)
    : m_fd(fd)
    , m_dataId(std::move(dataId))
    , m_fileSize(fileSize)
    , m_depth(depth < 1 ? 1 : depth)
{
}

// Pending futures are waited for by their destructors, so no task outlives the file descriptor.
ChunkCompressor::~ChunkCompressor() = default;

void ChunkCompressor::prefetch(const std::vector<int>& upcoming)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        bool listed = false;
        for (int chunk : upcoming) {
            listed = listed || chunk == it->first;
        }
        it = listed ? std::next(it) : m_pending.erase(it);
    }
    int started = 0;
    for (int chunk : upcoming) {
        if (started++ >= m_depth) {
            break;
        }
        if (m_pending.find(chunk) == m_pending.end()) {
            m_pending.emplace(chunk, std::async(std::launch::async, [this, chunk] { return prepare(chunk); }));
        }
    }
}

ChunkCompressor::Chunk ChunkCompressor::take(int chunk)
{
    const auto it = m_pending.find(chunk);
    if (it == m_pending.end()) {
        return prepare(chunk);
    }
    Chunk ready = it->second.get();
    m_pending.erase(it);
    return ready;
}

ChunkCompressor::Chunk ChunkCompressor::prepare(int chunk) const
{
    Chunk result;
    // Chunk k starts at (k - 1) * 720720; positional reads let several chunks be read at once.
    auto data = std::make_unique<char[]>(ChunkSize);
    const off_t offset = static_cast<off_t>(chunk - 1) * ChunkSize;
    while (result.bytesRead < ChunkSize) {
        const ssize_t n = ::pread(m_fd, data.get() + result.bytesRead,
                                  static_cast<size_t>(ChunkSize - result.bytesRead), offset + result.bytesRead);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result.readErrno = errno;
            return result;
        }
        if (n == 0) {
            break;
        }
        result.bytesRead += n;
    }
    const QByteArray request =
        buildRequest(m_dataId, KindRecording, m_fileSize, chunk, data.get(), static_cast<int>(result.bytesRead));
    uLongf length = compressBound(static_cast<uLong>(request.size()));
    result.body.resize(static_cast<qsizetype>(length));
    if (compress2(reinterpret_cast<Bytef*>(result.body.data()), &length,
                  reinterpret_cast<const Bytef*>(request.constData()), static_cast<uLong>(request.size()),
                  CompressionLevel)
        != Z_OK) {
        result.body.clear();
        return result;
    }
    result.body.resize(static_cast<qsizetype>(length));
    return result;
}
