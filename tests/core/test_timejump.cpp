#include "core/ecg/timejump.h"

#include <QDateTime>
#include <QTest>

#include <optional>

// A typed time becomes seconds into the recording: elapsed with "+", a clock time on the first day it
// falls in the recording (also past midnight), a full date, or nothing outside the recording.
class TestTimeJump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondsInto_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("expected"); // -1: nothing
        // The recording starts at 22:30:00 local time; 3 hours pass midnight.
        const qint64 hours3 = 3 * 3600;
        QTest::newRow("clock time") << "23:15:30" << hours3 << qint64(45 * 60 + 30);
        QTest::newRow("clock without seconds") << "23:15" << hours3 << qint64(45 * 60);
        QTest::newRow("past midnight") << "01:00:00" << hours3 << qint64(2 * 3600 + 30 * 60);
        QTest::newRow("the start itself") << "22:30:00" << hours3 << qint64(0);
        QTest::newRow("the end itself") << "01:30" << hours3 << qint64(hours3);
        QTest::newRow("full-width colons") << "23：15：30" << hours3 << qint64(45 * 60 + 30);
        QTest::newRow("elapsed h:mm:ss") << "+1:02:03" << hours3 << qint64(3723);
        QTest::newRow("elapsed mm:ss") << "+12:30" << hours3 << qint64(750);
        QTest::newRow("elapsed minutes") << "+90" << hours3 << qint64(5400);
        QTest::newRow("elapsed past the end") << "+3:00:01" << hours3 << qint64(-1);
        // No moment of a 3-hour recording from 22:30 is at 12:00: read as 12 hours elapsed, too late.
        QTest::newRow("clock outside, too long as elapsed") << "12:00" << hours3 << qint64(-1);
        // In a 20-hour recording 1:15 is a clock time (the next morning), not 75 minutes.
        QTest::newRow("clock in a long recording") << "01:15" << qint64(20 * 3600) << qint64(2 * 3600 + 45 * 60);
        // No moment of a 10-minute recording from 22:30 is at 00:05; five minutes in is.
        QTest::newRow("clock outside, elapsed fits") << "0:05" << qint64(600) << qint64(300);
        QTest::newRow("date and time") << "2026-03-04 23:00:00" << hours3 << qint64(1800);
        QTest::newRow("date outside") << "2026-03-05 23:00:00" << hours3 << qint64(-1);
        QTest::newRow("minutes of 60") << "23:60" << hours3 << qint64(-1);
        QTest::newRow("words") << "soon" << hours3 << qint64(-1);
        QTest::newRow("empty") << "  " << hours3 << qint64(-1);
        QTest::newRow("negative") << "+-5" << hours3 << qint64(-1);
        QTest::newRow("four parts") << "1:2:3:4" << hours3 << qint64(-1);
    }
    void secondsInto()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, duration);
        QFETCH(qint64, expected);
        const qint64 start = QDateTime(QDate(2026, 3, 4), QTime(22, 30)).toSecsSinceEpoch();
        const std::optional<qint64> seconds = TimeJump::secondsInto(typed, start, duration);
        QCOMPARE(seconds.value_or(-1), expected);
    }
};

QTEST_GUILESS_MAIN(TestTimeJump)
#include "test_timejump.moc"
