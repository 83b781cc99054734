#include "core/ecg/ecgloader.h"
#include "render/ecg/ecgstyle.h"
#include "render/ecg/waveview.h"
#include "render/ecg/zoomsteps.h"
#include "support/testpaths.h"

#include <QPainter>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

// A recording of `leads` displayed leads (the first ones in lead order) holding a sine of ~1 mV.
std::unique_ptr<EcgRecording> sineRecording(int leads, int samples, qint32 rate = 500)
{
    auto recording = std::make_unique<EcgRecording>();
    recording->samplingRate = rate;
    recording->samplesPerLead = samples;
    recording->displayedLeadCount = leads;
    for (int lead = 0; lead < leads; ++lead) {
        recording->displayed[static_cast<std::size_t>(lead)] = 1;
        recording->leads[static_cast<std::size_t>(lead)].reset(
            static_cast<qint16*>(std::calloc(static_cast<std::size_t>(std::max(samples, 1)), sizeof(qint16))));
        for (int i = 0; i < samples; ++i) {
            recording->leads[static_cast<std::size_t>(lead)][i] = static_cast<qint16>(600 * std::sin(i / 40.0));
        }
    }
    return recording;
}

bool isTrace(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] == EcgStyle::Trace;
}

bool nearTrace(const QImage& image, int x, int y)
{
    for (int ny = std::max(0, y - 1); ny <= std::min(image.height() - 1, y + 1); ++ny) {
        for (int nx = std::max(0, x - 1); nx <= std::min(image.width() - 1, x + 1); ++nx) {
            if (isTrace(image, nx, ny)) {
                return true;
            }
        }
    }
    return false;
}

// Trace pixels of `a` that have no trace pixel of `b` in their 3x3 neighbourhood, right of the lead
// names (whose anti-aliased text blends into the trace pixels it covers).
int strayPixels(const QImage& a, const QImage& b)
{
    int stray = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 40; x < a.width(); ++x) {
            if (isTrace(a, x, y) && !nearTrace(b, x, y)) {
                ++stray;
            }
        }
    }
    return stray;
}

// Each pixel column's run of one trace worked out segment by segment: the part of every segment of the
// polyline that lies in a column widens that column's run, at the segment's own points or where it
// crosses the column's edges. Points as the view places them (float, x = i * pixels per sample).
void expectedTrace(QImage& image, const std::vector<qint16>& window, qint64 available, const WaveLayout& layout,
                   double baseline)
{
    const auto base = static_cast<float>(baseline);
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i < layout.samplesPerScreen; ++i) {
        xs.push_back(static_cast<float>(i) * layout.pixelsPerSample);
        ys.push_back(i < available
                         ? base - static_cast<float>(window[static_cast<std::size_t>(i)]) * layout.pixelsPerUnit
                         : base);
    }
    std::vector<std::pair<double, double>> runs(static_cast<std::size_t>(image.width()), {INFINITY, -INFINITY});
    const auto widen = [&](int column, double y) {
        if (column >= 0 && column < image.width()) {
            auto& run = runs[static_cast<std::size_t>(column)];
            run = {std::min(run.first, y), std::max(run.second, y)};
        }
    };
    widen(static_cast<int>(std::floor(xs.front())), ys.front());
    for (std::size_t i = 1; i < xs.size(); ++i) {
        const double x0 = xs[i - 1];
        const double y0 = ys[i - 1];
        const double x1 = xs[i];
        const double y1 = ys[i];
        const auto crossing = [&](double edge) { return y0 + (y1 - y0) * (edge - x0) / (x1 - x0); };
        for (auto column = static_cast<int>(std::floor(x0)); column <= static_cast<int>(std::floor(x1)); ++column) {
            widen(column, x0 >= column ? y0 : crossing(column));
            widen(column, x1 < column + 1 ? y1 : crossing(column + 1));
        }
    }
    for (int column = 0; column < image.width(); ++column) {
        const auto [low, high] = runs[static_cast<std::size_t>(column)];
        if (low > high) {
            continue;
        }
        for (int row = std::max(0, static_cast<int>(std::floor(low)));
             row <= std::min(image.height() - 1, static_cast<int>(std::floor(high))); ++row) {
            reinterpret_cast<QRgb*>(image.scanLine(row))[column] = EcgStyle::Trace;
        }
    }
}

} // namespace

class TestWaveView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scalesAtOneX();
    void zoomSteps_data();
    void zoomSteps();
    void zoomOutsideStepsIsIgnored();
    void imageHeightAndFirstRow();
    void verticalOffsetStaysOnTheStack();
    void zoomKeepsTheLeadsInView_data();
    void zoomKeepsTheLeadsInView();
    void paging_data();
    void paging();
    void playbackStopsAtTheEnd();
    void cornerText_data();
    void cornerText();
    void columnSpansMatchFullPolyline_data();
    void columnSpansMatchFullPolyline();
    void columnSpansAreTheRunsOfEachColumn();
    void paperSpeedAndGain_data();
    void paperSpeedAndGain();
    void gainDrawsTallerTraces();
    void leadChoiceSetsTheRows_data();
    void leadChoiceSetsTheRows();
    void moveToStaysInTheRecording();
};

void TestWaveView::scalesAtOneX()
{
    const auto recording = sineRecording(1, 100000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1000, 600));
    QCOMPARE(view.layout().pitch, 20);
    QCOMPARE(view.layout().samplesPerScreen, 5000);
    QCOMPARE(view.layout().pixelsPerSample, 0.2F);
    QCOMPARE(std::lround(view.layout().pixelsPerUnit / (3300.0 / 4095.0 / 500.0)), 40L); // pixels per mV
    view.redrawAt(0);
    QVERIFY(view.advance());
    QCOMPARE(view.position(), 50);
}

void TestWaveView::zoomSteps_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("small");
    QTest::newRow("6") << 6 << 4 << QStringLiteral("1/5x") << false << false;
    QTest::newRow("7") << 7 << 5 << QStringLiteral("1/4x") << false << false;
    QTest::newRow("8") << 8 << 6 << QStringLiteral("1/3x") << false << false;
    QTest::newRow("9") << 9 << 10 << QStringLiteral("1/2x") << true << false;
    QTest::newRow("10") << 10 << 20 << QStringLiteral("1x") << true << true;
    QTest::newRow("11") << 11 << 40 << QStringLiteral("2x") << true << true;
    QTest::newRow("14") << 14 << 100 << QStringLiteral("5x") << true << true;
}

void TestWaveView::zoomSteps()
{
    QFETCH(int, step);
    QFETCH(int, pitch);
    QFETCH(QString, label);
    QFETCH(bool, large);
    QFETCH(bool, small);
    const auto recording = sineRecording(2, 50000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(400, 300));
    view.redrawAt(1234);
    QVERIFY(view.setZoomStep(step));
    QCOMPARE(view.layout().pitch, pitch);
    QCOMPARE(view.zoomLabel(), label);
    QCOMPARE(view.position(), 1234);
    const QImage& grid = view.gridImage();
    // A large line at x = pitch, a small one (if any) at x = pitch / 5, plain paper in between.
    QCOMPARE(grid.pixel(pitch, 7) != EcgStyle::Background, large);
    QCOMPARE(grid.pixel(pitch / 5, 7 * pitch + 1) != EcgStyle::Background, small);
    QCOMPARE(grid.pixel(pitch + 1, pitch + 1), EcgStyle::Background | 0u);
}

void TestWaveView::zoomOutsideStepsIsIgnored()
{
    const auto recording = sineRecording(1, 1000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(200, 200));
    QVERIFY(view.setZoomStep(14));
    QVERIFY(!view.setZoomStep(15));
    QCOMPARE(view.zoomStep(), 14);
    QVERIFY(view.setZoomStep(6));
    QVERIFY(!view.setZoomStep(5));
    QCOMPARE(view.zoomStep(), 6);
}

void TestWaveView::imageHeightAndFirstRow()
{
    const auto recording = sineRecording(3, 20000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(500, 700)); // taller than three rows of 120 pixels
    QCOMPARE(view.layout().imageHeight, 700 + 2 * 120);
    view.redrawAt(0);
    const QImage& wave = view.waveImage();
    // Nothing in the empty row above the first lead; its trace starts on its baseline (0.75 of the row).
    for (int y = 0; y < 120; ++y) {
        QCOMPARE(qAlpha(wave.pixel(250, y)), 0);
    }
    QCOMPARE(wave.pixel(0, 120 + 90), EcgStyle::Trace | 0u);
}

void TestWaveView::verticalOffsetStaysOnTheStack()
{
    const auto recording = sineRecording(12, 20000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1000, 600));
    // Twelve rows of 120 pixels and an empty one above and below: the stack ends 1080 pixels down.
    QCOMPARE(view.lastVerticalOffset(), 12 * 120 + 2 * 120 - 600);
    view.setVerticalOffset(100000);
    QCOMPARE(view.verticalOffset(), view.lastVerticalOffset());
    view.setVerticalOffset(-5);
    QCOMPARE(view.verticalOffset(), 0);
    view.shift(0, 100000);
    QCOMPARE(view.verticalOffset(), view.lastVerticalOffset());
    view.setData(nullptr);
    view.relayout(QSize(1000, 600));
    view.setVerticalOffset(120);
    QCOMPARE(view.verticalOffset(), 0);
}

void TestWaveView::zoomKeepsTheLeadsInView_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("row"); // the lead row (1 = first lead) at the top of the view before the zoom
    // At 1x a row is 120 pixels high.
    QTest::newRow("3x from the top") << 600 << 0 << 12 << 1;
    QTest::newRow("2x from the fifth lead") << 400 << 600 << 11 << 5;
    QTest::newRow("2x from the middle of the fifth lead") << 400 << 660 << 11 << 5;
    QTest::newRow("5x from the bottom") << 600 << 1080 << 14 << 9;
    QTest::newRow("1/5x from the seventh lead") << 600 << 840 << 6 << 7;
}

void TestWaveView::zoomKeepsTheLeadsInView()
{
    QFETCH(int, height);
    QFETCH(int, offset);
    QFETCH(int, step);
    QFETCH(int, row);
    const auto recording = sineRecording(12, 20000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1000, height));
    view.setVerticalOffset(offset);
    view.redrawAt(300);
    QVERIFY(view.setZoomStep(step));
    QCOMPARE(view.position(), 300);
    // The whole row of that lead is on screen after the zoom.
    const int rowHeight = view.layout().rowHeight();
    QVERIFY2(row * rowHeight >= view.verticalOffset() && (row + 1) * rowHeight <= view.verticalOffset() + height,
             qPrintable(QStringLiteral("offset %1, row %2..%3")
                            .arg(view.verticalOffset())
                            .arg(row * rowHeight)
                            .arg((row + 1) * rowHeight)));
    QVERIFY(view.verticalOffset() <= view.lastVerticalOffset());
}

void TestWaveView::paging_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("expected");
    // 1000 pixels at 1x and 500 Hz: 5000 samples per screen.
    QTest::newRow("right in the middle") << 30000 << 1000 << true << 6000;
    QTest::newRow("right near the end keeps the last screen") << 30000 << 24000 << true << 25000;
    QTest::newRow("left near the start stops at 0") << 30000 << 3000 << false << 0;
    QTest::newRow("shorter than a screen stays at 0") << 3000 << 0 << true << 0;
}

void TestWaveView::paging()
{
    QFETCH(int, samples);
    QFETCH(int, start);
    QFETCH(bool, right);
    QFETCH(int, expected);
    const auto recording = sineRecording(1, samples);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1000, 400));
    view.redrawAt(start);
    right ? view.pageRight() : view.pageLeft();
    QCOMPARE(view.position(), expected);
    view.shift(-100000, 0);
    QCOMPARE(view.position(), 0);
    view.shift(100000, 0);
    QCOMPARE(view.position(), std::max(0, samples - 5000));
}

void TestWaveView::playbackStopsAtTheEnd()
{
    const auto recording = sineRecording(1, 5120);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1000, 400));
    view.redrawAt(0);
    QVERIFY(view.advance());
    QVERIFY(view.advance());
    QVERIFY(!view.advance());
    QCOMPARE(view.position(), 120);
}

void TestWaveView::cornerText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64{0} << QStringLiteral("00:00:00  1x");
    QTest::newRow("under a day") << qint64{86399} << QStringLiteral("23:59:59  1x");
    QTest::newRow("one day and 3661 s") << qint64{90061} << QStringLiteral("1天 01:01:01  1x");
}

void TestWaveView::cornerText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(elapsedText(seconds * 500, 500, QStringLiteral("1x"), QStringLiteral("天")), text);
}

void TestWaveView::columnSpansMatchFullPolyline_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("1x") << 10;
    QTest::newRow("1/2x") << 9;
    QTest::newRow("1/5x") << 6;
}

void TestWaveView::columnSpansMatchFullPolyline()
{
    REQUIRE_FIXTURES();
    QFETCH(int, step);
    const EcgLoader::Result loaded = EcgLoader::load(TestPaths::fixture(QStringLiteral("ecg/real12-8stored.rcd")));
    QVERIFY(loaded.recording);
    QImage images[2];
    for (const WaveTraces::Detail detail : {WaveTraces::Detail::Polyline, WaveTraces::Detail::ColumnSpans}) {
        WaveView view;
        view.setDetail(detail);
        view.setData(loaded.recording.get());
        view.reset();
        view.relayout(QSize(1920, 1080));
        QVERIFY(view.setZoomStep(step));
        view.redrawAt(400);
        images[static_cast<int>(detail)] = view.waveImage();
    }
    const QImage& full = images[static_cast<int>(WaveTraces::Detail::Polyline)];
    const QImage& spans = images[static_cast<int>(WaveTraces::Detail::ColumnSpans)];
    int differing = 0;
    int traced = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            traced += isTrace(full, x, y) ? 1 : 0;
            differing += isTrace(full, x, y) != isTrace(spans, x, y) ? 1 : 0;
        }
    }
    qInfo("%d of %d trace pixels differ", differing, traced);
    // Both are one-pixel rasterisations of the same polyline. They differ only in which of two
    // neighbouring pixels a segment end or a staircase step lands on, so every trace pixel of either
    // image touches a trace pixel of the other: the shape is the same to within one pixel.
    QCOMPARE(strayPixels(full, spans), 0);
    QCOMPARE(strayPixels(spans, full), 0);
}

// The runs drawn are exactly those of the polyline through every sample, at every zoom step (several
// samples to a column and several columns to a sample), at the start and across the end of the recording.
void TestWaveView::columnSpansAreTheRunsOfEachColumn()
{
    auto recording = sineRecording(3, 60000);
    for (std::size_t lead = 0; lead < 3; ++lead) {
        for (int i = 0; i < recording->samplesPerLead; ++i) {
            recording->leads[lead][i] =
                static_cast<qint16>(recording->leads[lead][i] + (i * 7919 + int(lead) * 31) % 401 - 200);
        }
    }
    for (int step = ZoomSteps::Min; step <= ZoomSteps::Max; ++step) {
        WaveView view;
        view.setData(recording.get());
        view.reset();
        view.relayout(QSize(1000, 700));
        QVERIFY(view.setZoomStep(step) || step == ZoomSteps::Default);
        for (const int position : {0, 1234, recording->samplesPerLead - view.layout().samplesPerScreen / 3}) {
            view.redrawAt(position);
            const WaveLayout& layout = view.layout();
            QImage expected(view.waveImage().size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            const qint64 available =
                std::clamp<qint64>(recording->samplesPerLead - position, 0, layout.samplesPerScreen);
            for (int lead = 0; lead < 3; ++lead) {
                std::vector<qint16> window(static_cast<std::size_t>(layout.samplesPerScreen));
                recording->copySamples(lead, position, available, window.data());
                const int top = layout.rowHeight() * (lead + 1);
                expectedTrace(expected, window, available, layout,
                              top + layout.rowHeight() * EcgStyle::baselineFraction(lead));
            }
            int differing = 0;
            // Right of the lead names, which are painted over the traces.
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 40; x < expected.width(); ++x) {
                    differing += isTrace(expected, x, y) != isTrace(view.waveImage(), x, y) ? 1 : 0;
                }
            }
            QVERIFY2(
                differing == 0,
                qPrintable(
                    QStringLiteral("step %1, position %2: %3 pixels differ").arg(step).arg(position).arg(differing)));
        }
    }
}

QTEST_MAIN(TestWaveView)
#include "test_waveview.moc"

void TestWaveView::paperSpeedAndGain_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("pixelsPerMm");
    QTest::addColumn<int>("samplesPerScreen");
    QTest::addColumn<double>("pixelsPerSecond");
    QTest::addColumn<double>("pixelsPerMillivolt");
    QTest::addColumn<int>("rowHeight");
    // 1000 pixels at 500 Hz; at 4 pixels per mm the standard paper is the view of old.
    QTest::newRow("standard") << 25.0 << 10.0 << 4.0 << 5000 << 100.0 << 40.0 << 120;
    QTest::newRow("50 mm/s") << 50.0 << 10.0 << 4.0 << 2500 << 200.0 << 40.0 << 120;
    QTest::newRow("12.5 mm/s") << 12.5 << 10.0 << 4.0 << 10000 << 50.0 << 40.0 << 120;
    QTest::newRow("20 mm/mV") << 25.0 << 20.0 << 4.0 << 5000 << 100.0 << 80.0 << 240;
    QTest::newRow("5 mm/mV") << 25.0 << 5.0 << 4.0 << 5000 << 100.0 << 20.0 << 60;
    // 8 pixels per mm: 40 pixels per large square, 200 pixels a second.
    QTest::newRow("fine screen") << 25.0 << 10.0 << 8.0 << 2500 << 200.0 << 80.0 << 240;
}

void TestWaveView::paperSpeedAndGain()
{
    QFETCH(double, speed);
    QFETCH(double, gain);
    QFETCH(double, pixelsPerMm);
    QFETCH(int, samplesPerScreen);
    QFETCH(double, pixelsPerSecond);
    QFETCH(double, pixelsPerMillivolt);
    QFETCH(int, rowHeight);
    const auto recording = sineRecording(3, 100000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1000, 600));
    view.redrawAt(4321);
    PaperScale scale;
    scale.mmPerSecond = speed;
    scale.mmPerMillivolt = gain;
    scale.pixelsPerMm = pixelsPerMm;
    view.setPaperScale(scale);
    QCOMPARE(view.layout().samplesPerScreen, samplesPerScreen);
    QCOMPARE(view.pixelsPerSecond(), pixelsPerSecond);
    QCOMPARE(view.pixelsPerMillivolt(), pixelsPerMillivolt);
    QCOMPARE(view.layout().rowHeight(), rowHeight);
    // One sample step is 3300 / 4095 / 500 mV.
    QCOMPARE(std::lround(view.layout().pixelsPerUnit / (3300.0 / 4095.0 / 500.0)), std::lround(pixelsPerMillivolt));
    QCOMPARE(view.position(), 4321);
}

// The same sine drawn at twice the gain swings twice as far from its baseline.
void TestWaveView::gainDrawsTallerTraces()
{
    const auto recording = sineRecording(1, 20000);
    const auto swing = [&](double gain) {
        WaveView view;
        PaperScale scale;
        scale.mmPerMillivolt = gain;
        view.setPaperScale(scale);
        view.setData(recording.get());
        view.reset();
        view.relayout(QSize(800, 1000));
        view.redrawAt(0);
        const QImage& image = view.waveImage();
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 60; x < image.width(); ++x) {
                if (isTrace(image, x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return bottom - top;
    };
    const int standard = swing(10.0);
    QVERIFY(standard > 20);
    QVERIFY2(std::abs(swing(20.0) - 2 * standard) <= 2, qPrintable(QString::number(swing(20.0))));
}

void TestWaveView::leadChoiceSetsTheRows_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("leads"); // displayed leads of the recording, the first ones in lead order
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("all") << "all" << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("limb") << "limb" << 12 << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("chest") << "chest" << 12 << QList<int>{6, 7, 8, 9, 10, 11};
    QTest::newRow("one lead") << "lead:V2" << 12 << QList<int>{7};
    // A choice that would leave nothing shows what the recording has.
    QTest::newRow("chest of a limb recording") << "chest" << 3 << QList<int>{0, 1, 2};
    QTest::newRow("absent single lead") << "lead:V6" << 3 << QList<int>{0, 1, 2};
}

void TestWaveView::leadChoiceSetsTheRows()
{
    QFETCH(QString, choice);
    QFETCH(int, leads);
    QFETCH(QList<int>, rows);
    const auto recording = sineRecording(leads, 20000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(600, 400));
    view.redrawAt(100);
    view.setLeadChoice(LeadChoice::fromKey(choice));
    const std::vector<int> shown = view.leadRows();
    QCOMPARE(QList<int>(shown.begin(), shown.end()), rows);
    QCOMPARE(view.layout().imageHeight, std::max(int(rows.size()) * 120, 400) + 240);
    // A new choice starts the view at its first row (all leads keep the view as laid out); the first
    // row's baseline lies at its lead's fraction of the row.
    const int offset = choice == QLatin1String("all") ? 0 : 120;
    QCOMPARE(view.verticalOffset(), offset);
    QCOMPARE(view.baselineY(0), 120 + 120 * EcgStyle::baselineFraction(rows.front()) - offset);
    QCOMPARE(view.position(), 100);
    // Only the rows of the chosen leads hold traces.
    const QImage& image = view.waveImage();
    // A trace may swing into the top of the row below its own; the lower half of a row is its own.
    const auto traced = [&](int row) {
        for (int y = 120 * (row + 1) + 60; y < 120 * (row + 2); ++y) {
            for (int x = 60; x < image.width(); ++x) {
                if (isTrace(image, x, y)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (int row = 0; row < int(rows.size()); ++row) {
        QVERIFY2(traced(row), qPrintable(QString::number(row)));
    }
    QVERIFY(!traced(int(rows.size())));
}

void TestWaveView::moveToStaysInTheRecording()
{
    const auto recording = sineRecording(1, 20000);
    WaveView view;
    view.setData(recording.get());
    view.reset();
    view.relayout(QSize(1000, 300)); // 5000 samples a screen
    view.moveTo(-10);
    QCOMPARE(view.position(), 0);
    view.moveTo(12345);
    QCOMPARE(view.position(), 12345);
    view.moveTo(1 << 30);
    QCOMPARE(view.position(), 15000);
}
