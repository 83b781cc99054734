// Loading a 400 MiB recording (lead mode 12, I, II and V1-V6 stored, 500 Hz) for display: read,
// de-interleave, compute III/aVR/aVL/aVF, baseline-filter all twelve leads. Baseline: `cat FILE >
// /dev/null` of the same file from the warm page cache, run alongside.
#include "core/ecg/baselinefilter.h"
#include "core/ecg/ecgloader.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const char* const Path = "/tmp/movira-bench-ecg-400mib.rcd";
constexpr qint64 FileSize = 400LL * 1024 * 1024;
constexpr int Stored = 8;

// A beat every 0.8 s over slow wander and noise, different per lead; every byte really written.
bool writeRecording()
{
    QFile file(QString::fromLatin1(Path));
    if (file.exists() && file.size() == FileSize) {
        return true;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray header(500, '\0');
    qToLittleEndian<qint32>(10000, header.data() + 56);
    qToLittleEndian<qint32>(1718000000, header.data() + 256);
    qToLittleEndian<qint32>(500, header.data() + 264);
    qToLittleEndian<qint32>(12, header.data() + 268);
    header.replace(272, 12, "110000111111");
    file.write(header);
    const qint64 frames = (FileSize - 500) / (2 * Stored);
    QByteArray chunk;
    for (qint64 f = 0; f < frames; ++f) {
        const int phase = static_cast<int>(f % 400);
        const double beat = phase < 20 ? 700 * std::sin(phase * 3.14159 / 20) : 0;
        const double wander = 150 * std::sin(static_cast<double>(f) / 900.0);
        for (int c = 0; c < Stored; ++c) {
            const auto value = static_cast<qint16>(beat * (c + 1) / 4 + wander + ((f * 7919 + c * 31) % 29) - 14);
            char le[2];
            qToLittleEndian(value, le);
            chunk.append(le, 2);
        }
        if (chunk.size() >= (1 << 22)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.write(QByteArray(static_cast<int>(FileSize - file.size()), '\0'));
    return file.size() == FileSize;
}

void catBaseline(benchmark::State& state)
{
    const QByteArray command = QByteArray("cat ") + Path + " > /dev/null";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.constData()));
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}

void load(benchmark::State& state)
{
    for (auto _ : state) {
        EcgLoader::Result result = EcgLoader::load(QString::fromLatin1(Path));
        if (!result.recording) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        benchmark::DoNotOptimize(result.recording->lead(2)[1000]);
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}

// One lead of 10 minutes at 500 Hz through the per-sample state machine and through the block form.
std::vector<qint16> leadSamples()
{
    std::vector<qint16> data(300000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<qint16>(400 * std::sin(static_cast<double>(i) / 37.0) + static_cast<double>(i % 97));
    }
    return data;
}

void filterStepper(benchmark::State& state)
{
    const std::vector<qint16> input = leadSamples();
    std::vector<qint16> data = input;
    for (auto _ : state) {
        BaselineFilter::Stepper stepper(350);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = stepper.step(input[i]);
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<qint64>(input.size()));
}

void filterBlocks(benchmark::State& state)
{
    const std::vector<qint16> input = leadSamples();
    std::vector<qint16> data;
    for (auto _ : state) {
        data = input;
        BaselineFilter::filterLead(data.data(), static_cast<qint64>(data.size()), 350);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<qint64>(input.size()));
}

} // namespace

BENCHMARK(filterStepper)->Unit(benchmark::kMillisecond);
BENCHMARK(filterBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(catBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(load)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv)
{
    if (!writeRecording()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
