#include "core/transfer/downloadconversation.h"

#include "core/common/log.h"
#include "core/transfer/localfile.h"
#include "core/transfer/transfersocket.h"

#include <QElapsedTimer>

#include <memory>

using namespace TransferProtocol;

namespace {

int failed(TransferJob& job, const QString& logText, TransportFailure why = TransportFailure::None)
{
    MLOG_DEBUG(logText);
    if (job.failure != nullptr) {
        job.failure->store(why);
    }
    job.notify(TransferEvent::Failed, 0);
    return 0;
}

// A failed exchange: the socket's reason goes to the log before the protocol's own text.
int exchangeFailed(TransferJob& job, const TransferSocket& socket)
{
    MLOG_DEBUG(socket.lastError());
    return failed(job, QStringLiteral("tcp连接失败"), socket.lastFailure());
}

// A reply that the socket accepted but that does not answer the request.
int replyDisagrees(TransferJob& job, const QString& why)
{
    MLOG_DEBUG(why);
    return failed(job, QStringLiteral("tcp连接失败"), TransportFailure::BadReply);
}

} // namespace

int runDownloadConversation(TransferJob& job)
{
    TransferSocket socket;
    socket.setTimeouts(job.connectTimeoutMs, job.ioTimeoutMs);
    const auto reply = std::make_unique<char[]>(BodySizeLimit);
    if (socket.Connect(job.host, job.port, job.token) != 1) {
        return failed(job, QStringLiteral("tcp连接失败"), TransportFailure::Unreachable);
    }
    const QByteArray sizeQuery = buildRequest(job.dataId, KindRecording, 0, 0);
    int replyLength = BodySizeLimit;
    if (socket.Exchange(Command::ReadData, sizeQuery.constData(), int(sizeQuery.size()), reply.get(), &replyLength)
        != 1) {
        return exchangeFailed(job, socket);
    }
    if (replyLength < 4) {
        return replyDisagrees(job, QStringLiteral("size reply of %1 bytes").arg(replyLength));
    }
    const qint64 total = static_cast<std::int32_t>(readLe32(reply.get()));
    if (total < 0) {
        return replyDisagrees(job, QStringLiteral("negative size %1").arg(total));
    }

    if (job.beforeOpen) {
        job.beforeOpen();
    }
    LocalFile file;
    if (!file.openForAppending(job.localPath)) {
        return failed(job, QStringLiteral("打开文件失败,%1,错误码=%2").arg(job.localPath).arg(file.lastErrno()));
    }
    MLOG_INFO(QStringLiteral("打开文件成功,%1").arg(job.localPath));
    qint64 length = file.seekToEnd();
    if (length < 0) {
        return failed(job, QStringLiteral("移动文件指针失败"));
    }
    const qint64 resumedAt = length;

    job.notify(TransferEvent::Started, 0);
    QElapsedTimer clock;
    clock.start();
    while (length < total) {
        const QByteArray request =
            buildRequest(job.dataId, KindRecording, static_cast<std::int32_t>(length), ChunkSize);
        replyLength = BodySizeLimit;
        if (socket.Exchange(Command::ReadData, request.constData(), int(request.size()), reply.get(), &replyLength)
            != 1) {
            return exchangeFailed(job, socket);
        }
        // More than was asked for, or past the announced total, is a broken reply: nothing of it is kept.
        // No data at all would be asked for again and again without end.
        if (replyLength == 0 || replyLength > ChunkSize || length + replyLength > total) {
            return replyDisagrees(
                job, QStringLiteral("%1 bytes at offset %2 of %3").arg(replyLength).arg(length).arg(total));
        }
        if (!file.writeAll(reply.get(), replyLength)) {
            return failed(job, QStringLiteral("写文件失败,%1,错误码=%2").arg(job.localPath).arg(file.lastErrno()));
        }
        length = file.seekToEnd();
        if (length < 0) {
            return failed(job, QStringLiteral("获取文件长度失败"));
        }
        const TransferRate rate = computeRate(length - resumedAt, clock.elapsed(), total - length);
        job.speed->store(rate.speed);
        job.remainingTime->store(rate.remainingTime);
        job.notify(TransferEvent::Progress, total > 0 ? int(length * 100 / total) : 100);
        if (job.state->load() != TransferState::Running) {
            break;
        }
    }
    // The page catalogues the recording on Finished: its bytes must be on the disk by then.
    if (length >= total && !file.sync()) {
        return failed(job, QStringLiteral("写文件失败,%1,错误码=%2").arg(job.localPath).arg(file.lastErrno()));
    }
    const int state = job.state->load();
    job.notify(state == TransferState::Running ? TransferEvent::Finished : state, 0);
    return 1;
}
