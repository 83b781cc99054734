// The replies of the transfer service to an upload or a download, served on loopback by a scripted
// peer. The first input byte picks the conversation; the rest is a series of replies, each
// [kind][length, 2 bytes little-endian][content]: kind bit 0 sets the reply's failure flag, bit 1 sends the
// content as the raw body instead of compressing it. When the replies run out the peer hangs up.
#include "fuzzfile.h"

#include "core/transfer/downloadconversation.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/uploadconversation.h"
#include "support/faketransferpeer.h"
#include "support/loopbacktransfer.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<QByteArray> replies(const std::uint8_t* data, std::size_t size)
{
    std::vector<QByteArray> out;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t kind = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        const QByteArray content(reinterpret_cast<const char*>(data + at + 3), static_cast<qsizetype>(length));
        at += 3 + length;
        const char flag = (kind & 1) ? 1 : 0;
        out.push_back((kind & 2) ? FakeTransferPeer::replyWithRawBody(content, static_cast<quint32>(length), flag)
                                 : FakeTransferPeer::reply(content, flag));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool upload = data[0] & 1;
    const std::vector<QByteArray> answers = replies(data + 1, size - 1);
    FakeTransferPeer peer([&answers](int index, const FakeTransferPeer::Request&) {
        return index < int(answers.size()) ? answers[std::size_t(index)] : QByteArray();
    });

    LoopbackTransfer transfer;
    TransferJob job = transfer.job(peer.port(), "token", "data", QString());
    job.connectTimeoutMs = 2000;
    job.ioTimeoutMs = 2000;
    if (upload) {
        static const QByteArray recording(3000, '\x11');
        job.localPath =
            FuzzFile::write(QStringLiteral("upload.rcd"), reinterpret_cast<const std::uint8_t*>(recording.constData()),
                            std::size_t(recording.size()));
        job.size = std::int32_t(recording.size());
        runUploadConversation(job);
    } else {
        job.localPath = FuzzFile::folder() + QStringLiteral("/download.rcd");
        QFile::remove(job.localPath);
        QFile::remove(downloadPartPath(job.localPath));
        // The listed size is the first 4 content bytes of the size reply, so that the data replies are
        // reached.
        if (size >= 8) {
            job.size = std::int32_t(data[4] | data[5] << 8 | data[6] << 16 | std::uint32_t(data[7]) << 24);
        }
        runDownloadConversation(job);
    }
    return 0;
}
