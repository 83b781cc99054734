/*
 * Checks how screen pixels map to paper millimetres, and how stored settings are read back. A
 * PaperScale's pixelsPerMm and zoom step give the pixel distance between large squares. A screen's
 * dots per inch give pixelsPerMm, and the gain gives the large squares per row. Stored speed and
 * gain values snap to offered ones. Each test is driven by data rows that carry the expected
 * numbers.
 */
#include "render/ecg/paperscale.h"
#include "render/ecg/zoomsteps.h"

#include <QTest>

#include <limits>

class TestPaperScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Large squares are 5 mm of the screen at every zoom step's magnification.
    void pitchInRealMillimetres_data()
    {
        QTest::addColumn<double>("pixelsPerMm");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("pitch");
        // With the fallback of 4 pixels per mm, a 5 mm square is 20 pixels at step 10. So the rows
        // take step 10 as 1x, step 14 as 5x (100 pixels) and step 6 as 1/5x (4 pixels).
        QTest::newRow("fallback 1x") << 4.0 << 10 << 20;
        QTest::newRow("fallback 5x") << 4.0 << 14 << 100;
        QTest::newRow("fallback 1/5x") << 4.0 << 6 << 4;
        // 96 dpi is about 3.78 pixels per mm, so 5 mm is 18.9 pixels and rounds to 19. Twice that,
        // 37.8, rounds to 38 for both 2x at 96 dpi and 1x at 192 dpi.
        QTest::newRow("96 dpi 1x") << 96 / 25.4 << 10 << 19;
        QTest::newRow("96 dpi 2x") << 96 / 25.4 << 11 << 38;
        QTest::newRow("192 dpi 1x") << 192 / 25.4 << 10 << 38;
        // A step past the last one gives no pitch at all.
        QTest::newRow("invalid step") << 4.0 << 15 << 0;
    }
    void pitchInRealMillimetres()
    {
        QFETCH(double, pixelsPerMm);
        QFETCH(int, step);
        QFETCH(int, pitch);
        PaperScale scale;
        scale.pixelsPerMm = pixelsPerMm;
        QCOMPARE(scale.pitch(step), pitch);
    }

    // A screen that reports no or an impossible size gets the 20 pixels per large square of old.
    void screenResolution_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("pixelsPerMm");
        QTest::newRow("96 dpi") << 96.0 << 96 / 25.4;
        QTest::newRow("no size") << 0.0 << 4.0;
        QTest::newRow("absurdly small") << 10.0 << 4.0;
        QTest::newRow("absurdly large") << 5000.0 << 4.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 4.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 4.0;
    }
    void screenResolution()
    {
        QFETCH(double, dpi);
        QFETCH(double, pixelsPerMm);
        // QCOMPARE on doubles allows for rounding, so the expected 96 / 25.4 need only agree
        // closely.
        QCOMPARE(PaperScale::pixelsPerMmOf(dpi), pixelsPerMm);
    }

    void rowsGrowWithTheGain_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("squares");
        // Every row spans the same voltage: 3, 6 and 12 large squares of 5 mm are 15, 30 and 60
        // mm, which is 3 mV at 5, 10 and 20 mm/mV.
        QTest::newRow("5 mm/mV") << 5.0 << 3;
        QTest::newRow("10 mm/mV") << 10.0 << 6;
        QTest::newRow("20 mm/mV") << 20.0 << 12;
    }
    void rowsGrowWithTheGain()
    {
        QFETCH(double, gain);
        QFETCH(int, squares);
        PaperScale scale;
        scale.mmPerMillivolt = gain;
        QCOMPARE(scale.rowSquares(), squares);
    }

    // Stored settings are taken to the nearest offered value; what cannot be read is the standard.
    void storedValuesSnapToTheOffered_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("gain");
        // One stored number goes through both lookups: 50 is an offered speed, while the nearest
        // offered gain to 50 is 20.
        QTest::newRow("exact") << 50.0 << 50.0 << 20.0;
        QTest::newRow("between") << 13.0 << 12.5 << 10.0;
        // Zero, negative and NaN values all fall back to 25 mm/s and 10 mm/mV.
        QTest::newRow("unreadable") << 0.0 << 25.0 << 10.0;
        QTest::newRow("negative") << -50.0 << 25.0 << 10.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 25.0 << 10.0;
    }
    void storedValuesSnapToTheOffered()
    {
        QFETCH(double, stored);
        QFETCH(double, speed);
        QFETCH(double, gain);
        QCOMPARE(PaperScale::nearestSpeed(stored), speed);
        QCOMPARE(PaperScale::nearestGain(stored), gain);
    }
};

QTEST_GUILESS_MAIN(TestPaperScale)
#include "test_paperscale.moc"
