// Long recordings in the ECG tab: a 10-minute, a 400 MiB (7.3 h) and a 24-hour recording (generated once
// in /tmp) opened as the tab opens them, then browsed in a 1920 x 1080 view of twelve leads. Baseline:
// the whole-file load of the same files, run last in the same process so that the resident figures of
// the on-demand part are its own. The files are read once first, so page-cache misses are not measured.
//
// movira-bench-ecg-longrec [FOLDER]   (FOLDER defaults to /tmp)
#include "benchoverlay.h"
#include "benchrecording.h"
#include "core/ecg/dataprocess.h"
#include "core/ecg/ecgloader.h"
#include "madeanalysis.h"
#include "render/ecg/waveview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const QSize Window(1920, 1080);
constexpr int OneX = 10;
constexpr int FifthX = 6;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// VmRSS or VmHWM of this process in MiB.
double residentMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return static_cast<double>(line.mid(qstrlen(field)).trimmed().split(' ').at(0).toLongLong()) / 1024;
        }
    }
    return -1;
}

void paint(const WaveView& view, QImage& window)
{
    QPainter painter(&window);
    view.paint(painter);
}

void show(WaveView& view, const EcgSamples* samples, QImage& window)
{
    view.setData(samples);
    view.reset();
    view.relayout(Window);
    view.redrawAt(0);
    paint(view, window);
}

// From the choice of the file to the first painted screen, as the ECG tab does it.
double openOnDemand(const QString& path, std::unique_ptr<CDataProcess>& reader, WaveView& view, QImage& window)
{
    QElapsedTimer timer;
    timer.start();
    view.setData(nullptr);
    reader = std::make_unique<CDataProcess>(path);
    bool ready = false;
    QObject::connect(reader.get(), &CDataProcess::dataReady, [&ready] { ready = true; });
    while (!ready) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    show(view, reader->recording(), window);
    return milliseconds(timer);
}

double openWhole(const QString& path, WaveView& view, QImage& window)
{
    QElapsedTimer timer;
    timer.start();
    const EcgLoader::Result loaded = EcgLoader::load(path);
    if (!loaded.recording) {
        return -1;
    }
    show(view, loaded.recording.get(), window);
    const double elapsed = milliseconds(timer);
    view.setData(nullptr);
    return elapsed;
}

// CPU time of the calling thread: what a redraw costs whatever else the machine runs.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Times
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Redraw and paint at each position (with the beat marks and the overview strip when given); the times
// in milliseconds.
Times redraws(WaveView& view, QImage& window, const std::vector<int>& positions, BenchOverlay* overlay = nullptr)
{
    Times times;
    for (const int position : positions) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMilliseconds();
        view.redrawAt(position);
        if (overlay != nullptr) {
            QPainter painter(&window);
            view.paint(painter);
            overlay->paint(painter, view);
        } else {
            paint(view, window);
        }
        times.cpu.push_back(threadCpuMilliseconds() - cpu);
        times.wall.push_back(milliseconds(timer));
    }
    return times;
}

// Clicks at random columns of an overview `width` wide: the screen centred on the moment clicked.
std::vector<int> overviewPositions(const WaveView& view, int width, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<int> positions;
    for (int i = 0; i < count; ++i) {
        const double fraction = static_cast<double>(random.bounded(width)) / width;
        const int middle = static_cast<int>(fraction * view.samplesPerLead());
        positions.push_back(std::clamp(middle - view.layout().samplesPerScreen / 2, 0, view.lastPosition()));
    }
    return positions;
}

std::vector<int> randomPositions(const WaveView& view, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<int> positions;
    for (int i = 0; i < count; ++i) {
        positions.push_back(static_cast<int>(random.bounded(view.lastPosition() + 1)));
    }
    return positions;
}

// Playback at 40 ms a tick for `seconds` from a random place: how often the view's samples were not
// ready after the first second, and the slowest frame.
void playback(const EcgSampleSource& source, WaveView& view, QImage& window, int step, int seconds)
{
    view.setZoomStep(step);
    view.redrawAt(randomPositions(view, 1, static_cast<quint32>(step)).front() / 2);
    paint(view, window);
    qint64 missesAfterFirstSecond = 0;
    double slowest = 0;
    const int ticks = seconds * 25;
    QElapsedTimer clock;
    clock.start();
    for (int tick = 0; tick < ticks; ++tick) {
        if (tick == 25) {
            missesAfterFirstSecond = source.readerMisses();
        }
        QElapsedTimer frame;
        frame.start();
        view.advance();
        paint(view, window);
        slowest = tick >= 25 ? std::max(slowest, milliseconds(frame)) : slowest;
        const qint64 next = qint64{tick + 1} * 40;
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, next - clock.elapsed())));
    }
    std::printf("| playback %s, %d s at 40 ms a tick | %lld blocks not ready after the first second; slowest frame "
                "%.1f ms |\n",
                qPrintable(view.zoomLabel()), seconds,
                static_cast<long long>(source.readerMisses() - missesAfterFirstSecond), slowest);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    struct File
    {
        const char* name;
        QString path;
        qint64 size;
    };
    const std::vector<File> files = {
        {"10 minutes", folder + QStringLiteral("/movira-bench-ecg-10min.rcd"), BenchRecording::sizeForSeconds(600)},
        {"400 MiB (7.3 h)", folder + QStringLiteral("/movira-bench-ecg-400mib.rcd"), 400LL * 1024 * 1024},
        {"24 hours", folder + QStringLiteral("/movira-bench-ecg-24h.rcd"), BenchRecording::sizeForSeconds(86400)},
    };
    for (const File& file : files) {
        if (!BenchRecording::write(file.path, file.size)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.path));
            return 1;
        }
        QFile warm(file.path);
        warm.open(QIODevice::ReadOnly);
        while (!warm.read(1 << 24).isEmpty()) {
        }
    }

    WaveView view;
    QImage window(Window, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<CDataProcess> reader;
    // One open of each first: the first painting loads the fonts and the first images fault their pages in.
    for (const File& file : files) {
        openOnDemand(file.path, reader, view, window);
    }
    std::vector<std::vector<double>> times(files.size());
    for (int round = 0; round < 7; ++round) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            times[i].push_back(openOnDemand(files[i].path, reader, view, window));
        }
    }
    std::printf("| on demand: choice of file to first painted screen, median of 7 | ms |\n|---|---|\n");
    std::vector<double> firstScreens;
    for (std::size_t i = 0; i < files.size(); ++i) {
        firstScreens.push_back(median(times[i]));
        std::printf("| %s | %.1f |\n", files[i].name, firstScreens.back());
    }
    std::printf("| ratio 24 hours / 10 minutes | %.2f |\n\n", firstScreens.back() / firstScreens.front());

    // Browsing the 24-hour recording (the reader of the last open above).
    std::printf("| browsing 24 hours on demand | figure |\n|---|---|\n");
    const Times jumps = redraws(view, window, randomPositions(view, 100, 1));
    std::printf("| 100 random jumps at 1x, to a painted screen | median %.2f ms (CPU %.2f ms), slowest %.2f ms |\n",
                median(jumps.wall), median(jumps.cpu), *std::max_element(jumps.wall.begin(), jumps.wall.end()));
    BenchOverlay overlay(
        MadeAnalysis::regular(view.samplesPerLead(), BenchRecording::Rate, 400, BenchOverlay::PrematureEvery),
        view.samplesPerLead(), Window.width());
    const Times overviewJumps = redraws(view, window, overviewPositions(view, Window.width() - 150, 100, 7), &overlay);
    std::printf("| 100 jumps through the overview at 1x, to a painted screen with beat marks and the strip | median "
                "%.2f ms (CPU %.2f ms), slowest %.2f ms |\n",
                median(overviewJumps.wall), median(overviewJumps.cpu),
                *std::max_element(overviewJumps.wall.begin(), overviewJumps.wall.end()));
    for (const int step : {OneX, FifthX}) {
        view.setZoomStep(step);
        std::vector<int> near;
        for (int i = 0; i < 200; ++i) {
            near.push_back(std::min(view.lastPosition(), 30000000 + 50 * i));
        }
        redraws(view, window, {near.front()});
        const Times cached = redraws(view, window, near);
        const Times random = redraws(view, window, randomPositions(view, 50, 2 + step));
        std::printf("| redraw %s: next position / random position | median %.2f ms (CPU %.2f ms) / %.2f ms (CPU "
                    "%.2f ms) |\n",
                    qPrintable(view.zoomLabel()), median(cached.wall), median(cached.cpu), median(random.wall),
                    median(random.cpu));
    }
    playback(*reader->recording(), view, window, OneX, 10);
    playback(*reader->recording(), view, window, FifthX, 10);
    std::printf("| resident now / peak so far | %.0f MiB / %.0f MiB |\n\n", residentMiB("VmRSS:"),
                residentMiB("VmHWM:"));
    view.setData(nullptr);
    reader.reset();

    std::printf("| before (whole-file load): choice of file to first painted screen | ms | peak resident |\n"
                "|---|---|---|\n");
    for (const File& file : files) {
        const double elapsed = openWhole(file.path, view, window);
        std::printf("| %s | %.0f | %.0f MiB |\n", file.name, elapsed, residentMiB("VmHWM:"));
    }
    return 0;
}
