/*
 * Checks both formatters on the same second counts. withDays splits off whole days with the given
 * suffix text and keeps the clock below 24 hours. totalHours lets the hour field grow past 24.
 * Both give a single dash for any negative count.
 */
#include "core/common/durationtext.h"

#include <QTest>

class TestDurationText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("withDays");
        QTest::addColumn<QString>("totalHours");
        QTest::newRow("zero") << qint64{0} << "00:00:00"
                              << "00:00:00";
        QTest::newRow("under an hour") << qint64{3599} << "00:59:59"
                                       << "00:59:59";
        QTest::newRow("last second of a day") << qint64{86399} << "23:59:59"
                                              << "23:59:59";
        // 86400 s is exactly one day: withDays shows the day and a zero clock, while totalHours
        // shows 24 hours.
        QTest::newRow("a day") << qint64{86400} << QStringLiteral("1天 00:00:00") << "24:00:00";
        // 90061 = 86400 + 3600 + 60 + 1, which is one day and 01:01:01, or 25:01:01 in total
        // hours.
        QTest::newRow("a day and 3661 s") << qint64{90061} << QStringLiteral("1天 01:01:01") << "25:01:01";
        QTest::newRow("over a day") << qint64{93784} << QStringLiteral("1天 02:03:04") << "26:03:04";
        // 2147483647 = 24855 × 86400 + 11647, and 11647 s is 03:14:07; 24855 × 24 + 3 = 596523
        // total hours.
        QTest::newRow("largest 32-bit length")
            << qint64{2147483647} << QStringLiteral("24855天 03:14:07") << "596523:14:07";
        // An end before its start: no clock reading, never "-1:-1:-40".
        QTest::newRow("minus one second") << qint64{-1} << "-"
                                          << "-";
        QTest::newRow("minus 3700 s") << qint64{-3700} << "-"
                                      << "-";
        QTest::newRow("minus a day") << qint64{-86400} << "-"
                                     << "-";
        // The most negative 32-bit count also gives the dash.
        QTest::newRow("smallest 32-bit length") << qint64{-2147483647 - 1} << "-"
                                                << "-";
    }

    void format()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, withDays);
        QFETCH(QString, totalHours);
        QCOMPARE(DurationText::withDays(seconds, QStringLiteral("天")), withDays);
        QCOMPARE(DurationText::totalHours(seconds), totalHours);
    }
};

QTEST_GUILESS_MAIN(TestDurationText)
#include "test_durationtext.moc"
