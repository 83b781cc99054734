#include "core/transfer/uploadconversation.h"

#include "core/common/log.h"
#include "core/transfer/chunkcompressor.h"
#include "core/transfer/localfile.h"
#include "core/transfer/transfersocket.h"

#include <QElapsedTimer>

#include <cstring>
#include <memory>

#include <thread>
#include <vector>

using namespace TransferProtocol;

namespace {

// The reply's bitmap is kept in a 200-byte area: one upload covers at most 1600 chunks.
constexpr int BitmapCapacity = 200;

class UploadRun
{
public:
    explicit UploadRun(TransferJob& job)
        : m_job(job)
        , m_reply(std::make_unique<char[]>(BodySizeLimit))
    {
    }

    int run();

private:
    int failed(const QString& logText, TransportFailure transport = TransportFailure::None,
               LocalFailure local = LocalFailure::None)
    {
        MLOG_DEBUG(logText);
        if (m_job.failure != nullptr) {
            m_job.failure->store(transport);
        }
        if (m_job.localFailure != nullptr) {
            m_job.localFailure->store(local);
        }
        m_job.notify(TransferEvent::Failed, 0);
        return 0;
    }

    // A failed exchange: the socket's reason goes to the log before the protocol's own text. A reply
    // that carries no usable bitmap counts as one that does not answer the request.
    int exchangeFailed()
    {
        MLOG_DEBUG(m_socket.lastError());
        const TransportFailure why = m_socket.lastFailure();
        return failed(QStringLiteral("tcp连接失败"), why == TransportFailure::None ? TransportFailure::BadReply : why);
    }

    // Keeps the bitmap of a reply; false when the reply cannot carry one that fits.
    bool takeBitmap(int replyLength)
    {
        if (replyLength < 4 || replyLength - 4 > BitmapCapacity) {
            return false;
        }
        m_bitmapLength = replyLength - 4;
        std::memcpy(m_bitmap, m_reply.get() + 4, static_cast<size_t>(m_bitmapLength));
        return true;
    }

    std::vector<int> neededFrom(int chunk, int count) const
    {
        std::vector<int> needed;
        for (int k = chunk; (k - 1) / 8 < m_bitmapLength && int(needed.size()) < count; ++k) {
            if (!chunkHeld(m_bitmap, m_bitmapLength, k)) {
                needed.push_back(k);
            }
        }
        return needed;
    }

    bool stillRunning() const { return m_job.state->load() == TransferState::Running; }

    TransferJob& m_job;
    TransferSocket m_socket;
    std::unique_ptr<char[]> m_reply;
    char m_bitmap[BitmapCapacity] = {};
    int m_bitmapLength = 0;
};

int UploadRun::run()
{
    m_socket.setTimeouts(m_job.connectTimeoutMs, m_job.ioTimeoutMs);
    if (m_socket.Connect(m_job.host, m_job.port, m_job.token) != 1) {
        return failed(QStringLiteral("tcp连接失败"), TransportFailure::Unreachable);
    }
    const QByteArray status = buildRequest(m_job.dataId, KindRecording, m_job.size, 0);
    int replyLength = BodySizeLimit;
    if (m_socket.Exchange(Command::Upload, status.constData(), int(status.size()), m_reply.get(), &replyLength) != 1
        || !takeBitmap(replyLength)) {
        return exchangeFailed();
    }

    LocalFile file;
    if (!file.openForReading(m_job.localPath)) {
        return failed(QStringLiteral("打开文件失败,%1,错误码=%2").arg(m_job.localPath).arg(file.lastErrno()),
                      TransportFailure::None, localFailureOf(file.lastErrno(), true));
    }
    MLOG_INFO(QStringLiteral("打开文件成功,%1").arg(m_job.localPath));
    const qint64 fileLength = file.seekToEnd();
    if (fileLength < 0) {
        return failed(QStringLiteral("移动文件指针失败"), TransportFailure::None, LocalFailure::Unreadable);
    }
    if (fileLength == 0) {
        return failed(QStringLiteral("数据文件大小为0"), TransportFailure::None, LocalFailure::Changed);
    }

    m_job.notify(TransferEvent::Started, 0);
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    qint64 skipped = 0;
    // One worker per core, and one chunk more queued than they take at once, so that no core idles
    // while the current chunk is on the wire.
    const int workers = int(qMax(1u, std::thread::hardware_concurrency()));
    const int ahead = workers + 1;
    ChunkCompressor compressor(file.handle(), m_job.dataId, m_job.size, workers, ahead);

    // The walk re-reads the bitmap length at every step: each reply replaces the bitmap.
    for (int chunk = 1; (chunk - 1) / 8 < m_bitmapLength; ++chunk) {
        if (chunkHeld(m_bitmap, m_bitmapLength, chunk)) {
            skipped += ChunkSize;
        } else {
            // Listed further than the workers may go, so that they go on while this chunk is on the wire.
            compressor.setUpcoming(neededFrom(chunk, 2 * ahead));
            const ChunkCompressor::Chunk prepared = compressor.take(chunk);
            if (prepared.readErrno != 0 || prepared.body.isEmpty()) {
                return failed(QStringLiteral("读取文件失败,%1,错误码=%2").arg(m_job.localPath).arg(prepared.readErrno),
                              TransportFailure::None, LocalFailure::Unreadable);
            }
            replyLength = BodySizeLimit;
            if (m_socket.ExchangeCompressed(Command::Upload, prepared.body.constData(), int(prepared.body.size()),
                                            m_reply.get(), &replyLength)
                    != 1
                || !takeBitmap(replyLength)) {
                return exchangeFailed();
            }
            sent += prepared.bytesRead;
            const qint64 remaining = qMax<qint64>(0, fileLength - skipped - sent);
            const TransferRate rate = computeRate(sent, clock.elapsed(), remaining);
            m_job.speed->store(rate.speed);
            m_job.remainingTime->store(rate.remainingTime);
            m_job.notify(TransferEvent::Progress, int((fileLength - remaining) * 100 / fileLength));
        }
        if (!stillRunning()) {
            break;
        }
    }

    const int state = m_job.state->load();
    m_job.notify(state == TransferState::Running ? TransferEvent::Finished : state, 0);
    return 1;
}

} // namespace

int runUploadConversation(TransferJob& job)
{
    UploadRun run(job);
    return run.run();
}
