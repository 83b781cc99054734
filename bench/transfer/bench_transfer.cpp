// Upload and download throughput on loopback against the reference transfer endpoint, each as a ratio
// to the single-thread zlib work on the same chunks, measured alongside:
//   upload   / compress2 level 9 of every chunk request on one thread
//   download / uncompress of every chunk on one thread, both of level-9 bodies (as the client sends
//              them) and of the endpoint's own replies (level 1); the download runs twice, the second
//              time answered from the endpoint's reply cache, which leaves only the client's work.
// Usage: bench_transfer [MiB] [--download-only] (default 200). Prints one line per figure. With
// --download-only the endpoint serves the source file as if it had been uploaded, and the downloads are
// measured without the upload before them (the resident-set line is then absent).
#include "transferserver/transferserver.h"
#include "transferserver/transferstore.h"

#include "core/recording/datahead.h"
#include "core/transfer/downloadconversation.h"
#include "core/transfer/transferprotocol.h"
#include "core/transfer/uploadconversation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

using namespace TransferProtocol;

namespace {

class BenchStore : public TransferStore
{
public:
    bool isIssuedToken(const QByteArray&) override { return true; }
    std::optional<qint64> registeredSize(const QByteArray&) override { return size; }
    void uploadComplete(const QByteArray&, const QString& path) override { assembled = path; }
    std::optional<QString> recordingPath(const QByteArray&) override { return assembled; }
    std::optional<QByteArray> reportPages(const QByteArray&) override { return std::nullopt; }
    qint64 size = 0;
    QString assembled;
};

// ECG-like content: the real fixture's interleaved samples repeated, or a synthetic trace without it.
QByteArray ecgLikeBlock()
{
    QFile fixture(QStringLiteral(MOVIRA_SHARED_DIR "/fixtures/ecg/real12-8stored.rcd"));
    if (fixture.open(QIODevice::ReadOnly)) {
        return fixture.readAll().mid(500);
    }
    QByteArray block(16 * 500 * 60, '\0');
    for (int i = 0; i < block.size() / 2; ++i) {
        const double t = (i / 8) / 500.0;
        const auto v = static_cast<qint16>(400 * std::exp(-std::pow(std::fmod(t, 0.8) - 0.4, 2) * 2000)
                                           + 20 * std::sin(t * 7) + (i % 8) * 3);
        block[2 * i] = char(v & 0xFF);
        block[2 * i + 1] = char((v >> 8) & 0xFF);
    }
    return block;
}

// Linux: writing 5 to clear_refs resets the process's peak resident set (VmHWM).
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

qint64 statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The client's CPU time (the endpoint runs in its own process): on a busy machine the wall times say
// little, the CPU times still compare.
double cpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const bool downloadOnly = argc > 2 && QByteArray(argv[2]) == "--download-only";
    const qint64 size = mib * 1024 * 1024;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.rcd"));
    {
        // A header the download's last check reads as a recording: I, II and V1-V6 at 500 Hz, as the fixture.
        DATA_HEAD head;
        head.setStartTime(1700000000);
        head.setSamplingRate(500);
        head.setLeadMode(12);
        for (int lead : {0, 1, 6, 7, 8, 9, 10, 11}) {
            head.setLeadFlagByte(lead, '1');
        }
        const QByteArray block = ecgLikeBlock();
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(head.toBytes());
        for (qint64 written = DATA_HEAD::Size; written < size; written += block.size()) {
            file.write(block.left(qsizetype(qMin<qint64>(block.size(), size - written))));
        }
    }

    // Baselines: the same chunk requests compressed, then decompressed, on one thread (timed apart).
    QFile file(source);
    file.open(QIODevice::ReadOnly);
    QElapsedTimer timer;
    qint64 compressNs = 0;
    qint64 decompressNs = 0;
    qint64 replyDecompressNs = 0;
    double replyDecompressCpu = 0;
    QByteArray inflated(BodySizeLimit, '\0');
    for (int chunk = 1; !file.atEnd(); ++chunk) {
        const QByteArray data = file.read(ChunkSize);
        const QByteArray request =
            buildRequest("bench", KindRecording, qint32(size), chunk, data.constData(), int(data.size()));
        QByteArray out(qsizetype(compressBound(uLong(request.size()))), '\0');
        uLongf length = uLongf(out.size());
        timer.start();
        compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(request.constData()),
                  uLong(request.size()), CompressionLevel);
        compressNs += timer.nsecsElapsed();
        uLongf inflatedLength = BodySizeLimit;
        timer.start();
        uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                   reinterpret_cast<const Bytef*>(out.constData()), length);
        decompressNs += timer.nsecsElapsed();
        // A reply of the endpoint carries the bare chunk at the fastest level.
        length = uLongf(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_BEST_SPEED);
        inflatedLength = BodySizeLimit;
        timer.start();
        const double cpuAtStart = cpuSeconds();
        uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                   reinterpret_cast<const Bytef*>(out.constData()), length);
        replyDecompressNs += timer.nsecsElapsed();
        replyDecompressCpu += cpuSeconds() - cpuAtStart;
    }
    const double compressSeconds = double(compressNs) / 1e9;
    const double decompressSeconds = double(decompressNs) / 1e9;
    const double replyDecompressSeconds = double(replyDecompressNs) / 1e9;

    // The disk's share of a download: the client writes every byte and syncs the file before it reports
    // the download finished.
    file.seek(0);
    const QString copyPath = dir.filePath(QStringLiteral("copy.rcd"));
    timer.start();
    {
        QFile copy(copyPath);
        copy.open(QIODevice::WriteOnly);
        while (!file.atEnd()) {
            copy.write(file.read(ChunkSize));
        }
        copy.flush();
        ::fsync(copy.handle());
    }
    const double writeSyncSeconds = seconds(timer);
    QFile::remove(copyPath);

    // The service runs in a child process so that the peak memory below is the client's alone.
    int portPipe[2];
    int stopPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0) {
        return 1;
    }
    const pid_t service = ::fork();
    if (service == 0) {
        BenchStore store;
        store.size = size;
        if (downloadOnly) {
            store.assembled = source;
        }
        TransferServer server(store, dir.filePath(QStringLiteral("service")));
        server.listen(0);
        const quint16 port = server.port();
        (void)!::write(portPipe[1], &port, sizeof port);
        char stop = 0;
        (void)!::read(stopPipe[0], &stop, 1);
        server.stop();
        ::_exit(0);
    }
    quint16 port = 0;
    if (::read(portPipe[0], &port, sizeof port) != sizeof port) {
        return 1;
    }
    std::atomic<int> state{3};
    std::atomic<qint64> speed{0};
    std::atomic<qint64> remaining{0};
    TransferJob job;
    job.host = QStringLiteral("127.0.0.1");
    job.port = QString::number(port);
    job.token = "bench";
    job.dataId = "bench";
    job.size = qint32(size);
    job.localPath = source;
    job.state = &state;
    job.speed = &speed;
    job.remainingTime = &remaining;
    job.notify = [](int, int) {};

    resetPeakMemory();
    const qint64 residentBeforeKiB = statusKiB("VmRSS:");
    timer.start();
    double cpuBefore = cpuSeconds();
    const int uploaded = downloadOnly ? 1 : runUploadConversation(job);
    const double uploadSeconds = seconds(timer);
    const double uploadCpu = cpuSeconds() - cpuBefore;
    const qint64 uploadPeakKiB = statusKiB("VmHWM:");

    job.localPath = dir.filePath(QStringLiteral("downloaded.rcd"));
    timer.restart();
    cpuBefore = cpuSeconds();
    const int downloaded = runDownloadConversation(job);
    const double downloadSeconds = seconds(timer);
    const double downloadCpu = cpuSeconds() - cpuBefore;
    job.localPath = dir.filePath(QStringLiteral("downloaded-again.rcd"));
    timer.restart();
    cpuBefore = cpuSeconds();
    const int downloadedAgain = runDownloadConversation(job);
    const double warmSeconds = seconds(timer);
    const double warmCpu = cpuSeconds() - cpuBefore;

    (void)!::write(stopPipe[1], "x", 1);
    ::waitpid(service, nullptr, 0);

    const double mb = double(size) / 1e6;
    std::printf("file: %lld MiB, upload %s, download %s\n", static_cast<long long>(mib), uploaded ? "ok" : "FAILED",
                downloaded && downloadedAgain ? "ok" : "FAILED");
    std::printf("compress (1 thread):  %8.1f MB/s\n", mb / compressSeconds);
    if (!downloadOnly) {
        std::printf("upload:               %8.1f MB/s  ratio %.2f, client CPU %.2f s\n", mb / uploadSeconds,
                    compressSeconds / uploadSeconds, uploadCpu);
    }
    std::printf("decompress (1 thread):%8.1f MB/s\n", mb / decompressSeconds);
    std::printf("decompress replies:   %8.1f MB/s\n", mb / replyDecompressSeconds);
    std::printf("write + fsync:        %8.1f MB/s\n", mb / writeSyncSeconds);
    std::printf("download (cold):      %8.1f MB/s  ratio %.2f (to replies %.2f), client CPU %.2f s\n",
                mb / downloadSeconds, decompressSeconds / downloadSeconds, replyDecompressSeconds / downloadSeconds,
                downloadCpu);
    std::printf("download (cached):    %8.1f MB/s  ratio %.2f (to replies %.2f), client CPU %.2f s\n", mb / warmSeconds,
                decompressSeconds / warmSeconds, replyDecompressSeconds / warmSeconds, warmCpu);
    std::printf("decompress (1 thread): %.2f s, replies %.2f s (CPU %.2f s)\n", decompressSeconds,
                replyDecompressSeconds, replyDecompressCpu);
    if (!downloadOnly) {
        std::printf("client resident set: %lld KiB before the upload, peak %lld KiB during it (+%lld KiB)\n",
                    static_cast<long long>(residentBeforeKiB), static_cast<long long>(uploadPeakKiB),
                    static_cast<long long>(uploadPeakKiB - residentBeforeKiB));
    }
    return uploaded && downloaded && downloadedAgain ? 0 : 1;
}
