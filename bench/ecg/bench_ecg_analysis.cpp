// The local analysis of a 24-hour recording (8 stored leads at 500 Hz, about 660 MiB; generated once in
// FOLDER): the whole analysis with an empty cache, then the same recording answered from the cache.
// Baseline: reading the file once from the page cache in the same run (what `cat FILE > /dev/null`
// costs), so that the figures compare across machines. Peak resident memory is the process's own.
//
// movira-bench-ecg-analysis [FOLDER]   (FOLDER defaults to /tmp)
#include "benchrecording.h"
#include "core/analysis/ecganalysisrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return static_cast<double>(line.mid(6).trimmed().split(' ').at(0).toLongLong()) / 1024;
        }
    }
    return -1;
}

double processCpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Reads the whole file in 16 MiB pieces; seconds taken.
double readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return -1;
    }
    std::vector<char> buffer(16 * 1024 * 1024);
    QElapsedTimer timer;
    timer.start();
    while (file.read(buffer.data(), static_cast<qint64>(buffer.size())) > 0) {
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const QString path = folder + QStringLiteral("/movira-bench-ecg-24h.rcd");
    if (!BenchRecording::write(path, BenchRecording::sizeForSeconds(86400))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    readWhole(path); // into the page cache
    const double read = readWhole(path);
    QTemporaryDir cache;

    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const EcgAnalysisResult result = analyseRecording(path, cache.path());
    const double analysed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    if (!result.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error.text()));
        return 1;
    }
    const double peak = peakResidentMiB();

    timer.restart();
    const EcgAnalysisResult cached = analyseRecording(path, cache.path());
    const double fromCache = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    std::printf("24-hour recording, %lld beats, %zu minutes, verdict %s\n", static_cast<long long>(result.beats.size()),
                result.minutes.size(), qPrintable(ecgQualityVerdictWord(result.quality.verdict)));
    std::printf("read the file once (baseline)   %.3f s\n", read);
    std::printf("whole analysis, wall             %.3f s  (%.1fx the read)\n", analysed, analysed / read);
    std::printf("whole analysis, CPU (all threads) %.3f s\n", cpu);
    std::printf("peak resident memory             %.0f MiB\n", peak);
    std::printf("from the cache, wall             %.4f s  (%zu beats)\n", fromCache, cached.beats.size());
    return 0;
}
