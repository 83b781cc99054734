#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Builds and compresses the upload requests of one file's chunks on worker threads that keep working
// ahead of the conversation, so that level-9 compression of the next chunks goes on on every core
// while the current chunk is on the wire and the service answers. At most `ahead` chunks are prepared
// or being prepared at a time, so memory stays a few chunks whatever the file's size. The compressed
// bytes are exactly those a plain compress2 of the request gives. The workers are stopped and joined
// when the object goes.
class ChunkCompressor
{
public:
    struct Chunk
    {
        QByteArray body; // compressed request; empty on failure
        qint64 bytesRead = 0;
        int readErrno = 0; // non-zero when the file could not be read
    };

    // fd stays owned by the caller and open while this object lives.
    ChunkCompressor(int fd, QByteArray dataId, std::int32_t fileSize, int workers, int ahead);
    ~ChunkCompressor();
    ChunkCompressor(const ChunkCompressor&) = delete;
    ChunkCompressor& operator=(const ChunkCompressor&) = delete;

    // The chunks the conversation will send next, in order (the service's bitmap may change the list
    // after each reply): the workers prepare them in that order, at most `ahead` prepared or in hand at
    // a time, and prepared chunks no longer listed are dropped.
    void setUpcoming(std::vector<int> chunks);
    // The prepared chunk, waiting for a worker that has it in hand; prepared on this thread when no
    // worker has started it.
    Chunk take(int chunk);

    // Chunks the workers prepared (for tests: work ahead really happened).
    int preparedByWorkers() const;

private:
    void work();
    // The first listed chunk nobody prepares yet, or 0 when there is none or `ahead` are prepared or in
    // hand already; called with the lock held.
    int nextToPrepare() const;
    Chunk prepare(int chunk) const;

    const int m_fd;
    const QByteArray m_dataId;
    const std::int32_t m_fileSize;
    const int m_ahead;

    mutable std::mutex m_mutex; // guards the fields below, shared by the conversation and the workers
    std::condition_variable m_changed;
    std::vector<int> m_upcoming;
    std::set<int> m_inHand;
    std::map<int, Chunk> m_ready;
    int m_preparedByWorkers = 0;
    bool m_stopping = false;

    std::vector<std::thread> m_workers; // last: joined before the fields they use go
};
