// One frame of the ECG view at 1920 x 1080 with 12 leads: the waveform image redrawn at a new position,
// then the composed paint (grid, image, corner text) onto a window-sized image; with "overlay", also the
// beat marks over it and the overview strip above it, as the ECG tab draws them on each move.
#include "benchoverlay.h"
#include "core/ecg/ecgrecording.h"
#include "madeanalysis.h"
#include "render/ecg/waveview.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

std::unique_ptr<EcgRecording> syntheticRecording(int samples)
{
    auto recording = std::make_unique<EcgRecording>();
    recording->samplingRate = 500;
    recording->samplesPerLead = samples;
    recording->displayedLeadCount = 12;
    for (int lead = 0; lead < 12; ++lead) {
        recording->displayed[static_cast<std::size_t>(lead)] = 1;
        auto* data = static_cast<qint16*>(std::calloc(static_cast<std::size_t>(samples), sizeof(qint16)));
        for (int i = 0; i < samples; ++i) {
            // A beat every 400 samples over slow wander and noise.
            const int phase = i % 400;
            const double beat = phase < 20 ? 600 * std::sin(phase * 3.14159 / 20) : 0;
            data[i] = static_cast<qint16>(beat + 80 * std::sin(i / 300.0) + ((i % 1000) * 7919 + lead * 31) % 23 - 11);
        }
        recording->leads[static_cast<std::size_t>(lead)].reset(data);
    }
    return recording;
}

void frame(benchmark::State& state)
{
    static const auto recording = syntheticRecording(500 * 600);
    WaveView view;
    view.setDetail(state.range(1) != 0 ? WaveTraces::Detail::ColumnSpans : WaveTraces::Detail::Polyline);
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1920, 1080));
    view.setZoomStep(static_cast<int>(state.range(0)));
    QImage window(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const bool overlay = state.range(2) != 0;
    BenchOverlay extras(MadeAnalysis::regular(recording->samplesPerLead, 500, 400, BenchOverlay::PrematureEvery),
                        recording->samplesPerLead, 1920);
    int position = 0;
    for (auto _ : state) {
        position = (position + 50) % 200000;
        view.redrawAt(position);
        QPainter painter(&window);
        view.paint(painter);
        if (overlay) {
            extras.paint(painter, view);
        }
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

} // namespace

BENCHMARK(frame)
    ->ArgsProduct({{10, 6}, {0, 1}, {0, 1}})
    ->ArgNames({"zoom", "extremes", "overlay"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
