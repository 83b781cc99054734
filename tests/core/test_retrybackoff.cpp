#include "core/transfer/retrybackoff.h"

#include <QSet>
#include <QTest>

// The waits between tries of a transfer that fails on its connection.
class TestRetryBackoff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void doublesUpToTwoMinutes_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("fullMs");
        QTest::newRow("first") << 1 << qint64(2000);
        QTest::newRow("second") << 2 << qint64(4000);
        QTest::newRow("third") << 3 << qint64(8000);
        QTest::newRow("sixth") << 6 << qint64(64000);
        // 128 s would pass the longest wait.
        QTest::newRow("seventh") << 7 << qint64(120000);
        QTest::newRow("after a night of failures") << 100000 << qint64(120000);
        QTest::newRow("nonsense count") << 0 << qint64(2000);
    }

    // Without jitter the full wait; with the largest jitter a fifth less, never more than the full one.
    void doublesUpToTwoMinutes()
    {
        QFETCH(int, failures);
        QFETCH(qint64, fullMs);
        QCOMPARE(RetryBackoff([] { return 0.0; }).delayMs(failures), fullMs);
        const qint64 shortest = RetryBackoff([] { return 0.999999; }).delayMs(failures);
        QVERIFY(shortest < fullMs);
        QVERIFY(shortest >= fullMs * 4 / 5);
    }

    // A jitter source out of its range is held to it: no negative and no longer wait.
    void jitterOutOfRangeIsClamped()
    {
        QCOMPARE(RetryBackoff([] { return -3.0; }).delayMs(1), qint64(2000));
        QCOMPARE(RetryBackoff([] { return 7.0; }).delayMs(1), qint64(1600));
    }

    // The real jitter spreads the waits of many clients.
    void defaultJitterSpreads()
    {
        const RetryBackoff backoff;
        QSet<qint64> seen;
        for (int i = 0; i < 50; ++i) {
            const qint64 wait = backoff.delayMs(3);
            QVERIFY(wait > 6400 && wait <= 8000);
            seen.insert(wait);
        }
        QVERIFY(seen.size() > 1);
    }
};

QTEST_GUILESS_MAIN(TestRetryBackoff)
#include "test_retrybackoff.moc"
