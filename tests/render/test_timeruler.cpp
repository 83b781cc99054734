/*
 * Checks TimeRuler's three pieces. step picks a tick interval from a duration, a pixel width and a
 * spacing of 70. The two text functions format a tick as a time of day and as an elapsed time.
 * paint is checked by drawing onto an image and reading pixels at known x positions, with clock
 * ticks above the middle row and elapsed ticks below it.
 */
#include "render/ecg/timeruler.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

class TestTimeRuler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void step_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("step");
        // Worked example: in 1000 px, 3600 s steps give 24 ticks about 41.7 px apart, while 7200 s
        // steps give 12 ticks 83 px apart. In 1800 px, 3600 s steps are already 75 px apart.
        QTest::newRow("24 h in 1000 px") << 86400.0 << 1000 << 7200;
        QTest::newRow("24 h in 1800 px") << 86400.0 << 1800 << 3600;
        QTest::newRow("10 min") << 600.0 << 1000 << 60;
        QTest::newRow("38 s") << 38.0 << 1000 << 5;
        // A week in 200 px and a zero width both end at a one-day step.
        QTest::newRow("a week, narrow") << 604800.0 << 200 << 86400;
        QTest::newRow("no width") << 600.0 << 0 << 86400;
    }
    void step()
    {
        QFETCH(double, seconds);
        QFETCH(int, width);
        QFETCH(int, step);
        QCOMPARE(TimeRuler::step(seconds, width, 70), step);
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("elapsed");
        QTest::newRow("hours") << qint64(9 * 3600) << 3600 << QStringLiteral("09:00") << QStringLiteral("+9:00");
        // The clock text wraps past midnight while the elapsed text keeps counting hours.
        QTest::newRow("past midnight") << qint64(26 * 3600 + 30 * 60) << 1800 << QStringLiteral("02:30")
                                       << QStringLiteral("+26:30");
        // A 5 s step adds seconds to both texts; hour and half-hour steps show hours and minutes
        // only.
        QTest::newRow("seconds") << qint64(3725) << 5 << QStringLiteral("01:02:05") << QStringLiteral("+1:02:05");
    }
    void texts()
    {
        QFETCH(qint64, seconds);
        QFETCH(int, step);
        QFETCH(QString, clock);
        QFETCH(QString, elapsed);
        QCOMPARE(TimeRuler::clockText(seconds, step), clock);
        QCOMPARE(TimeRuler::elapsedText(seconds, step), elapsed);
    }

    // Clock ticks fall on whole clock times, elapsed ticks on whole times from the start: a recording
    // that starts at 08:30 has its first clock tick of an hour's step half an hour in.
    void ticksFallOnWholeTimes()
    {
        QImage image(1200, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(12);
        // 08:30 UTC, 12 hours, 100 pixels an hour.
        TimeRuler::paint(painter, image.rect(), 1781425800, 0, 12 * 3600, font);
        painter.end();
        // Rows 18 and 22 sit just above and below the middle row. At 100 px an hour, the clock
        // ticks land at 50 and 150 and the elapsed ticks at 100 and 200.
        const auto tickAbove = [&](int x) { return image.pixel(x, 20 - 2) == 0xFFFFFFFF; };
        const auto tickBelow = [&](int x) { return image.pixel(x, 20 + 2) == 0xFFA0C8C8; };
        QVERIFY(tickAbove(50) && tickAbove(150));
        QVERIFY(!tickAbove(100));
        QVERIFY(tickBelow(100) && tickBelow(200));
        QVERIFY(!tickBelow(150));
    }
};

QTEST_MAIN(TestTimeRuler)
#include "test_timeruler.moc"
