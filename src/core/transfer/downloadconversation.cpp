#include "core/transfer/downloadconversation.h"

#include "core/common/fileio.h"
#include "core/common/log.h"
#include "core/ecg/ecgfileinfo.h"
#include "core/transfer/inflatingreply.h"
#include "core/transfer/inflationthread.h"
#include "core/transfer/localfile.h"
#include "core/transfer/transfersocket.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <memory>
#include <utility>

using namespace TransferProtocol;

namespace {

int failed(TransferJob& job, const QString& logText, TransportFailure why = TransportFailure::None,
           LocalFailure local = LocalFailure::None)
{
    MLOG_DEBUG(logText);
    if (job.failure != nullptr) {
        job.failure->store(why);
    }
    if (job.localFailure != nullptr) {
        job.localFailure->store(local);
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

// A reply that the socket accepted but that does not answer the request, or not for the listed recording.
int replyDisagrees(TransferJob& job, const QString& why, TransportFailure failure = TransportFailure::BadReply)
{
    MLOG_DEBUG(why);
    return failed(job, QStringLiteral("tcp连接失败"), failure);
}

// A partial file that can never become the recording is removed, so that the next download starts
// afresh instead of failing on it again.
void discard(const QString& path)
{
    if (!QFile::remove(path)) {
        MLOG_DEBUG(QStringLiteral("删除文件失败,%1").arg(path));
    }
}

bool readsAsRecording(const QString& path)
{
    QFile file(path);
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(path));
        return false;
    }
    if (!EcgFileInfo::read(file, path, &error)) {
        MLOG_DEBUG(error);
        return false;
    }
    return true;
}

// One requested range: its compressed reply and the bytes it inflates to.
struct RangeReply
{
    InflatingReply body;
    std::unique_ptr<char[]> data = std::make_unique<char[]>(BodySizeLimit);
    qint64 offset = 0;
    qint64 expected = 0;
};

int askForRange(TransferSocket& socket, const TransferJob& job, qint64 offset)
{
    const QByteArray request = buildRequest(job.dataId, KindRecording, static_cast<std::int32_t>(offset), ChunkSize);
    return socket.Send(Command::ReadData, request.constData(), int(request.size()));
}

} // namespace

QString downloadPartPath(const QString& localPath)
{
    return localPath + QStringLiteral(".part");
}

int runDownloadConversation(TransferJob& job)
{
    // A listed name that is no plain file name leaves no place in the store: nothing is written anywhere.
    if (job.localPath.isEmpty()) {
        return failed(job, QStringLiteral("下载文件名不合法"), TransportFailure::BadReply);
    }
    TransferSocket socket;
    socket.setTimeouts(job.connectTimeoutMs, job.ioTimeoutMs);
    // Two ranges are in hand at a time: one is inflated on a second thread while this one receives and
    // inflates the next, and both are written in order, so that the partial file only ever grows by whole
    // ranges from its end and a later download resumes from it as it is.
    RangeReply ranges[2];
    char* const reply = ranges[0].data.get();
    if (socket.Connect(job.host, job.port, job.token) != 1) {
        return failed(job, QStringLiteral("tcp连接失败"), TransportFailure::Unreachable);
    }
    const QByteArray sizeQuery = buildRequest(job.dataId, KindRecording, 0, 0);
    int replyLength = BodySizeLimit;
    if (socket.Exchange(Command::ReadData, sizeQuery.constData(), int(sizeQuery.size()), reply, &replyLength) != 1) {
        return exchangeFailed(job, socket);
    }
    if (replyLength < 4) {
        return replyDisagrees(job, QStringLiteral("size reply of %1 bytes").arg(replyLength));
    }
    const qint64 total = static_cast<std::int32_t>(readLe32(reply));
    if (total < 0) {
        return replyDisagrees(job, QStringLiteral("negative size %1").arg(total));
    }
    // Any other size than the listed one would end in a file that is not the recording the user chose,
    // or in requests for data that never comes.
    if (total != job.size) {
        return replyDisagrees(job, QStringLiteral("size %1 announced, %2 listed").arg(total).arg(job.size),
                              TransportFailure::SizeDisagrees);
    }

    if (job.beforeOpen) {
        job.beforeOpen();
    }
    const QString partPath = downloadPartPath(job.localPath);
    LocalFile file;
    if (!file.openForAppending(partPath)) {
        return failed(job, QStringLiteral("打开文件失败,%1,错误码=%2").arg(partPath).arg(file.lastErrno()),
                      TransportFailure::None, localFailureOf(file.lastErrno(), false));
    }
    MLOG_INFO(QStringLiteral("打开文件成功,%1").arg(partPath));
    qint64 length = file.seekToEnd();
    if (length < 0) {
        return failed(job, QStringLiteral("移动文件指针失败"));
    }
    if (length > total) {
        discard(partPath);
        return replyDisagrees(job, QStringLiteral("partial file of %1 bytes, recording of %2").arg(length).arg(total),
                              TransportFailure::SizeDisagrees);
    }
    const qint64 resumedAt = length;

    job.notify(TransferEvent::Started, 0);
    QElapsedTimer clock;
    clock.start();
    // Checks a range's reply against the request and appends it to the partial file. Returns 1, or 0 after
    // reporting the failure.
    const auto store = [&](RangeReply& range, int inflated) {
        if (inflated < 0) {
            return replyDisagrees(job, range.body.error());
        }
        // A service that holds `total` bytes has exactly this many from the offset on. Anything else is
        // data from another place or of another recording, and nothing of it is kept; a short reply would
        // also let a service stretch the download over any number of requests.
        if (inflated != range.expected) {
            return replyDisagrees(job, QStringLiteral("%1 bytes at offset %2 of %3, %4 expected")
                                           .arg(inflated)
                                           .arg(range.offset)
                                           .arg(total)
                                           .arg(range.expected));
        }
        if (!file.writeAll(range.data.get(), inflated)) {
            return failed(job, QStringLiteral("写文件失败,%1,错误码=%2").arg(partPath).arg(file.lastErrno()),
                          TransportFailure::None, localFailureOf(file.lastErrno(), false));
        }
        file.startWriteBack(range.offset, inflated);
        length = file.seekToEnd();
        if (length < 0) {
            return failed(job, QStringLiteral("获取文件长度失败"));
        }
        const TransferRate rate = computeRate(length - resumedAt, clock.elapsed(), total - length);
        job.speed->store(rate.speed);
        job.remainingTime->store(rate.remainingTime);
        job.notify(TransferEvent::Progress, total > 0 ? int(length * 100 / total) : 100);
        return 1;
    };

    RangeReply* handedOff = nullptr;
    InflationThread inflation; // declared after the ranges: joined before they go
    // A range already received is written even when the conversation fails after it: a resume then need
    // not fetch it again.
    const auto storeHandedOff = [&] {
        return handedOff == nullptr ? 1 : store(*std::exchange(handedOff, nullptr), inflation.wait());
    };
    qint64 next = length;
    if (next < total && askForRange(socket, job, next) != 1) {
        return exchangeFailed(job, socket);
    }
    while (next < total) {
        RangeReply& range = handedOff == &ranges[0] ? ranges[1] : ranges[0];
        if (socket.ReceiveInto(range.body, range.data.get(), BodySizeLimit) != 1) {
            return storeHandedOff() == 1 ? exchangeFailed(job, socket) : 0;
        }
        if (range.body.flag() != 0) {
            const QString why = QStringLiteral("reply flag %1").arg(int(std::uint8_t(range.body.flag())));
            return storeHandedOff() == 1 ? replyDisagrees(job, why, TransportFailure::ServiceError) : 0;
        }
        range.offset = next;
        range.expected = qMin<qint64>(ChunkSize, total - next);
        next += range.expected;
        // The next range is asked for before this one is inflated and written: the service finds and sends
        // it meanwhile, instead of both sides waiting for each other once per range.
        const bool asked = next < total && job.state->load() == TransferState::Running;
        const bool askFailed = asked && askForRange(socket, job, next) != 1;
        if (asked && !askFailed && handedOff == nullptr) {
            handedOff = &range;
            inflation.start(range.body);
            continue;
        }
        const int inflated = range.body.finish();
        if (storeHandedOff() != 1 || store(range, inflated) != 1) {
            return 0;
        }
        if (askFailed) {
            return exchangeFailed(job, socket);
        }
        if (!asked || job.state->load() != TransferState::Running) {
            break;
        }
    }
    const int state = job.state->load();
    if (state != TransferState::Running) {
        job.notify(state, 0);
        return 1;
    }
    // The page catalogues the recording on Finished: its bytes must be on the disk by then.
    if (!file.sync()) {
        return failed(job, QStringLiteral("写文件失败,%1,错误码=%2").arg(partPath).arg(file.lastErrno()),
                      TransportFailure::None, localFailureOf(file.lastErrno(), false));
    }
    if (!readsAsRecording(partPath)) {
        discard(partPath);
        return failed(job, QStringLiteral("下载文件不是心电记录,%1").arg(partPath), TransportFailure::NotARecording);
    }
    if (!FileIo::rename(partPath, job.localPath)) {
        const int error = errno;
        return failed(job, QStringLiteral("重命名文件失败,%1,错误码=%2").arg(job.localPath).arg(error),
                      TransportFailure::None, localFailureOf(error, false));
    }
    job.notify(TransferEvent::Finished, 0);
    return 1;
}
