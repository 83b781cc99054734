// Loading a 400 MiB recording (lead mode 12, I, II and V1-V6 stored, 500 Hz) for display: read,
// de-interleave, compute III/aVR/aVL/aVF, baseline-filter all twelve leads. Baseline: `cat FILE >
// /dev/null` of the same file from the warm page cache, run alongside.
#include "benchrecording.h"
#include "core/ecg/baselinefilter.h"
#include "core/ecg/ecgloader.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const char* const Path = "/tmp/movira-bench-ecg-400mib.rcd";
constexpr qint64 FileSize = 400LL * 1024 * 1024;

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
    if (!BenchRecording::write(QString::fromLatin1(Path), FileSize)) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
