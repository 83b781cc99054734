/*
 * Checks the caliper. Its figures are elapsed milliseconds, rate in bpm and the voltage
 * difference, and their text is rounded for display. A drag on a WaveView over a flat recording
 * becomes samples and millivolts through TraceGeometry. The caliper stays anchored when the view
 * scrolls. The rows of the trace stack must sit where expected. Each view test calls setData,
 * reset and relayout before reading the geometry.
 */
#include "core/ecg/ecgrecording.h"
#include "render/ecg/caliper.h"
#include "render/ecg/waveview.h"

#include <QTest>

#include <cstdlib>

namespace {

// Flat leads I, II and V1 (baselines at 0.75, 0.75 and 0.25 of their rows) at `rate`, gain factor `gain`.
std::unique_ptr<EcgRecording> flatRecording(qint32 rate, double gain)
{
    // The samples are calloc'ed, so every lead is flat at 0 for one minute (rate × 60 samples).
    // Only the leads at indices 0, 1 and 6 are marked displayed.
    auto recording = std::make_unique<EcgRecording>();
    recording->samplingRate = rate;
    recording->samplesPerLead = rate * 60;
    recording->gainFactor = gain;
    recording->displayedLeadCount = 3;
    for (const int lead : {0, 1, 6}) {
        recording->displayed[static_cast<std::size_t>(lead)] = 1;
        recording->leads[static_cast<std::size_t>(lead)].reset(
            static_cast<qint16*>(std::calloc(static_cast<std::size_t>(recording->samplesPerLead), sizeof(qint16))));
    }
    return recording;
}

} // namespace

class TestCaliper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The time is |to − from| / rate. 400 samples at 500 Hz is 800 ms, and 60000 / 800 gives 75
    // bpm. Order does not matter for time. Equal samples give 0 ms and no rate.
    void figures_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<qint32>("rate");
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<double>("bpm");
        QTest::newRow("400 samples at 500 Hz") << qint64(1000) << qint64(1400) << 500 << 800.0 << 75.0;
        QTest::newRow("backwards") << qint64(1400) << qint64(1000) << 500 << 800.0 << 75.0;
        QTest::newRow("250 Hz") << qint64(0) << qint64(250) << 250 << 1000.0 << 60.0;
        QTest::newRow("no interval") << qint64(7) << qint64(7) << 500 << 0.0 << -1.0;
    }
    void figures()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(qint32, rate);
        QFETCH(double, milliseconds);
        QFETCH(double, bpm);
        Caliper caliper;
        caliper.from = {from, 0.25};
        caliper.to = {to, -0.75};
        const Caliper::Figures figures = caliper.figures(rate);
        QCOMPARE(figures.milliseconds, milliseconds);
        QCOMPARE(figures.bpm.has_value(), bpm > 0);
        if (bpm > 0) {
            QCOMPARE(*figures.bpm, bpm);
        }
        // The millivolts are to minus from: −0.75 − 0.25 = −1.0, in both directions, because the
        // voltages travel with their ends.
        QCOMPARE(figures.millivolts, -1.0);
    }

    void textShowsRoundedFigures()
    {
        Caliper::Figures figures;
        figures.milliseconds = 812;
        figures.bpm = 73.89;
        figures.millivolts = -0.004;
        // 73.89 shows as 74. −0.004 shows as "0.00", without a minus sign. 1.256 shows as 1.26,
        // and a missing rate shows as "-".
        QCOMPARE(CaliperPainter::text(figures, QStringLiteral("%1|%2|%3")), QStringLiteral("812|74|0.00"));
        figures.bpm.reset();
        figures.millivolts = 1.256;
        QCOMPARE(CaliperPainter::text(figures, QStringLiteral("%1|%2|%3")), QStringLiteral("812|-|1.26"));
    }

    // A drag on screen measures in samples and millivolts of the sample step: at 1x, 0.2 pixels per
    // sample at 500 Hz and 40 pixels per millivolt whatever the gain (the trace is scaled by it).
    void dragMeasuresInSamplesAndMillivolts_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("zoom");
        QTest::newRow("1x") << 1.0 << 10;
        QTest::newRow("1x, gain 2") << 2.0 << 10;
        QTest::newRow("2x") << 1.0 << 11;
    }
    void dragMeasuresInSamplesAndMillivolts()
    {
        QFETCH(double, gain);
        QFETCH(int, zoom);
        const auto recording = flatRecording(500, gain);
        WaveView view;
        view.setData(recording.get());
        view.reset();
        view.relayout(QSize(1000, 800));
        // Zoom step 10 is 1x and step 11 is 2x. The call must succeed for the geometry below to
        // hold.
        QVERIFY(view.setZoomStep(zoom));
        view.redrawAt(2000);
        const TraceGeometry geometry = TraceGeometry::of(view);
        // The pitch is the large-square size. The drag is measured in squares, so the expected
        // figures hold at any zoom or gain.
        const double pitch = view.layout().pitch;
        QVERIFY(std::abs(geometry.pixelsPerMillivolt - 2 * pitch) < 1e-4);
        // The millivolts of a pixel are those of the sample step and the layout's pixels per step.
        QVERIFY(std::abs(geometry.pixelsPerMillivolt * recording->millivoltsPerStep() - view.layout().pixelsPerUnit)
                < 1e-4);
        const TraceGeometry::Row* row = geometry.rowOf(0);
        QVERIFY(row);
        std::optional<Caliper> caliper = Caliper::startAt(geometry, 100, row->baseline);
        QVERIFY(caliper);
        QCOMPARE(caliper->lead, 0);
        // At 1x, the pitch is 20 px. So 80 px / 0.2 px per sample = 400 samples = 800 ms, and 60
        // px / 40 px per mV = 1.5 mV.
        caliper->dragTo(geometry, 100 + pitch * 4, row->baseline - 3 * pitch); // 0.8 s later, 1.5 mV up
        const Caliper::Figures figures = caliper->figures(500);
        QCOMPARE(figures.milliseconds, 800.0);
        QCOMPARE(*figures.bpm, 75.0);
        QVERIFY2(std::abs(figures.millivolts - 1.5) < 1e-6, qPrintable(QString::number(figures.millivolts)));
        // The start sample is the view position plus the pixel offset in samples. At 1x that is
        // 2000 + 100 / 0.2 = 2500.
        QCOMPARE(caliper->from.sample, qint64(2000 + std::llround(100 / view.layout().pixelsPerSample)));
    }

    // The caliper stays on its samples when the paper scrolls and on its voltages when the stack scrolls.
    void anchoredInSamplesNotPixels()
    {
        const auto recording = flatRecording(500, 1.0);
        WaveView view;
        view.setData(recording.get());
        view.reset();
        view.relayout(QSize(1000, 300));
        view.redrawAt(0);
        const TraceGeometry before = TraceGeometry::of(view);
        const TraceGeometry::Row* v1 = before.rowOf(6);
        QVERIFY(v1);
        // Start 10 px below V1's baseline, at x = 500. At position 0 that is sample 2500.
        std::optional<Caliper> caliper = Caliper::startAt(before, 500, v1->baseline + 10);
        QVERIFY(caliper);
        QCOMPARE(caliper->lead, 6);
        view.redrawAt(1000);
        view.setVerticalOffset(60);
        const TraceGeometry after = TraceGeometry::of(view);
        // After scrolling to 1000, sample 2500 sits at 500 − 1000 × 0.2 = 300 px.
        QVERIFY(std::abs(after.xOf(caliper->from.sample) - (500 - 1000 * 0.2)) < 1e-3);
        // A vertical offset of 60 moves the same voltage 60 px up. The caliper keeps its
        // millivolts, not its y.
        QVERIFY(std::abs(after.yOf(*after.rowOf(6), caliper->from.millivolts) - (v1->baseline + 10 - 60)) < 1e-6);
    }

    void rowsFollowTheStack()
    {
        const auto recording = flatRecording(500, 1.0);
        WaveView view;
        view.setData(recording.get());
        view.reset();
        view.relayout(QSize(1000, 800));
        const TraceGeometry geometry = TraceGeometry::of(view);
        QCOMPARE(geometry.rows.size(), std::size_t(3));
        // One empty row above the stack; rows of 6 large squares of 20 pixels.
        QCOMPARE(geometry.rows[0].top, 120.0);
        // Each row is 120 px. Lead II's row starts at 240, and its baseline at 0.75 of the row is
        // 90 px lower. V1's row starts at 360, and its baseline at 0.25 of the row is 30 px lower.
        QCOMPARE(geometry.rows[1].baseline, 240 + 90.0);
        QCOMPARE(geometry.rows[2].lead, 6);
        QCOMPARE(geometry.rows[2].baseline, 360 + 30.0);
        // y 0 lies in the empty row above the stack, and y 790 lies below the last row, which ends
        // at 480. These expected results show that rowAt picks the nearest row rather than
        // failing.
        QCOMPARE(geometry.rowAt(0)->lead, 0);
        QCOMPARE(geometry.rowAt(250)->lead, 1);
        QCOMPARE(geometry.rowAt(790)->lead, 6);
        WaveView empty;
        empty.relayout(QSize(100, 100));
        // A view with no data has no rows, so no caliper can start.
        QVERIFY(!Caliper::startAt(TraceGeometry::of(empty), 10, 10));
    }
};

QTEST_MAIN(TestCaliper)
#include "test_caliper.moc"
