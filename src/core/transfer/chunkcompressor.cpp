/*
 * Worker threads, started by the constructor, pick chunks from the upcoming list under one mutex,
 * read and compress them with the lock released, and park the results in the ready map. take hands
 * a chunk to the conversation, waiting for a worker that holds it or preparing it itself. The
 * condition variable is notified on each change to the list, the ready map or the in-hand set and
 * on stop, and each waiter re-checks its own condition.
 */
#include "core/transfer/chunkcompressor.h"

#include "core/transfer/transferprotocol.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace TransferProtocol;

ChunkCompressor::ChunkCompressor(int fd, QByteArray dataId, std::int32_t fileSize, int workers, int ahead)
    : m_fd(fd)
    , m_dataId(std::move(dataId))
    , m_fileSize(fileSize)
    , m_ahead(std::max(1, ahead))
{
    // At least one worker and one ahead: workers 0 still starts one thread, and ahead 0 still
    // allows one chunk.
    for (int i = 0; i < std::max(1, workers); ++i) {
        m_workers.emplace_back(&ChunkCompressor::work, this);
    }
}

ChunkCompressor::~ChunkCompressor()
{
    {
        // Set under the lock, so no worker can test its wait condition between the store and the
        // notify and then sleep on.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // A worker finishes the chunk in hand (tens of milliseconds) before it sees the stop.
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

void ChunkCompressor::setUpcoming(std::vector<int> chunks)
{
    {
        const std::lock_guard lock(m_mutex);
        m_upcoming = std::move(chunks);
        // A chunk in hand at this moment is not touched here; work drops it on finishing when it
        // is no longer listed.
        for (auto it = m_ready.begin(); it != m_ready.end();) {
            const bool listed = std::find(m_upcoming.begin(), m_upcoming.end(), it->first) != m_upcoming.end();
            it = listed ? std::next(it) : m_ready.erase(it);
        }
    }
    m_changed.notify_all();
}

ChunkCompressor::Chunk ChunkCompressor::take(int chunk)
{
    std::unique_lock lock(m_mutex);
    // Wakes when the chunk is ready or no worker holds it; a chunk a worker is compressing is
    // waited for rather than prepared twice.
    m_changed.wait(lock, [this, chunk] { return m_ready.count(chunk) != 0 || m_inHand.count(chunk) == 0; });
    // Not taken up by any worker yet: this thread prepares it, and no worker starts it meanwhile.
    m_upcoming.erase(std::remove(m_upcoming.begin(), m_upcoming.end(), chunk), m_upcoming.end());
    const auto it = m_ready.find(chunk);
    if (it == m_ready.end()) {
        lock.unlock();
        return prepare(chunk);
    }
    Chunk ready = std::move(it->second);
    m_ready.erase(it);
    lock.unlock();
    // Room for one more ahead.
    m_changed.notify_all();
    return ready;
}

int ChunkCompressor::preparedByWorkers() const
{
    const std::lock_guard lock(m_mutex);
    return m_preparedByWorkers;
}

int ChunkCompressor::nextToPrepare() const
{
    // Chunk numbers start at 1, so 0 means none. With ahead 2, one chunk ready and one in hand,
    // nothing new starts until take removes one.
    if (m_ready.size() + m_inHand.size() >= size_t(m_ahead)) {
        return 0;
    }
    for (int chunk : m_upcoming) {
        if (m_ready.count(chunk) == 0 && m_inHand.count(chunk) == 0) {
            return chunk;
        }
    }
    return 0;
}

void ChunkCompressor::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || nextToPrepare() != 0; });
        if (m_stopping) {
            return;
        }
        const int chunk = nextToPrepare();
        m_inHand.insert(chunk);
        // Unlocked while reading and compressing, so take, setUpcoming and the other workers are
        // not held up.
        lock.unlock();
        Chunk prepared = prepare(chunk);
        lock.lock();
        m_inHand.erase(chunk);
        // Kept only while the conversation still means to send it.
        if (std::find(m_upcoming.begin(), m_upcoming.end(), chunk) != m_upcoming.end()) {
            m_ready[chunk] = std::move(prepared);
            ++m_preparedByWorkers;
        }
        m_changed.notify_all();
    }
}

ChunkCompressor::Chunk ChunkCompressor::prepare(int chunk) const
{
    Chunk result;
    // Chunk k starts at (k - 1) * 720720; positional reads let several chunks be read at once.
    auto data = std::make_unique<char[]>(ChunkSize);
    const off_t offset = static_cast<off_t>(chunk - 1) * ChunkSize;
    // Reads until the chunk is full or the file ends; a file's last chunk is shorter, and
    // bytesRead records its length.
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
    // compressBound sizes the buffer for the worst case; it is cut to the real length after
    // compress2.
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
