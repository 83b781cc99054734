/*
 * Checks two functions. describeFailedTry turns one failed attempt into a TransferReason with a
 * user text and a retry flag, and retryText formats a wait given in milliseconds. Each row of the
 * causes table combines a transport failure, a local failure, a service message and a progress
 * percentage. It pairs that combination with the expected flag and with substrings the text must
 * contain, not exact wording.
 */
#include "core/common/uitext.h"
#include "core/transfer/transferreason.h"

#include <QTest>

// Makes the two failure enums usable as QTest data columns and with QFETCH.
Q_DECLARE_METATYPE(TransportFailure)
Q_DECLARE_METATYPE(LocalFailure)

// What a failed try tells the user, and whether the queue tries again.
class TestTransferReason : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void causes_data()
    {
        // Direction is stored as an int and cast back in causes.
        QTest::addColumn<int>("direction");
        QTest::addColumn<TransportFailure>("transport");
        QTest::addColumn<LocalFailure>("local");
        QTest::addColumn<QString>("serviceMessage");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QStringList>("named");
        const int up = int(TransferDirection::Upload);
        const int down = int(TransferDirection::Download);
        const auto none = TransportFailure::None;
        const auto noLocal = LocalFailure::None;
        // These are the strings the text should name. They match the host, port and local path
        // that causes sets on every try, and the folder is that path's directory.
        const QString endpoint = QStringLiteral("10.1.2.3:7001");
        const QString path = QStringLiteral("/data/3001/HR1/20240601080000_01.rcd");
        const QString folder = QStringLiteral("/data/3001/HR1");
        // Taken together, the rows show that only unreachable, timed-out and dropped connections
        // ask for a retry. Service errors, bad replies and every local failure do not.
        QTest::newRow("unreachable") << up << TransportFailure::Unreachable << noLocal << QString() << 0 << true
                                     << QStringList{endpoint};
        QTest::newRow("silent") << down << TransportFailure::TimedOut << noLocal << QString() << 0 << true
                                << QStringList{endpoint};
        // A drop after some data must show the progress as "37 %". The next row, at 0 percent,
        // requires only the endpoint.
        QTest::newRow("dropped half-way") << up << TransportFailure::Dropped << noLocal << QString() << 37 << true
                                          << QStringList{endpoint, QStringLiteral("37 %")};
        QTest::newRow("dropped before any data") << up << TransportFailure::Dropped << noLocal << QString() << 0 << true
                                                 << QStringList{endpoint};
        // These two ServiceError rows differ only in direction, and the expected text differs with
        // it.
        QTest::newRow("no data on the service") << down << TransportFailure::ServiceError << noLocal << QString() << 0
                                                << false << QStringList{UiText::text(4733)};
        QTest::newRow("upload refused") << up << TransportFailure::ServiceError << noLocal << QString() << 0 << false
                                        << QStringList{UiText::text(4734)};
        // With neither a transport nor a local failure, the service's message is shown in its own
        // words and not retried.
        QTest::newRow("registration refused in the service's words")
            << up << none << noLocal << QStringLiteral("空间已满") << 0 << false << QStringList{QStringLiteral("空间已满")};
        // A reply that contradicts the request is not retried, even at 50 percent.
        QTest::newRow("reply contradicts the request")
            << down << TransportFailure::BadReply << noLocal << QString() << 50 << false << QStringList{endpoint};
        // Missing and changed files name the local path, while a full disk or an unwritable folder
        // names the folder.
        QTest::newRow("file gone") << up << none << LocalFailure::Missing << QString() << 0 << false
                                   << QStringList{path};
        QTest::newRow("file changed") << up << none << LocalFailure::Changed << QString() << 0 << false
                                      << QStringList{path};
        QTest::newRow("disk full") << down << none << LocalFailure::DiskFull << QString() << 60 << false
                                   << QStringList{folder};
        QTest::newRow("folder not writable") << down << none << LocalFailure::NotWritable << QString() << 0 << false
                                             << QStringList{folder};
        // The local cause wins: a connection that failed while the disk was full would fail again.
        QTest::newRow("local before transport") << down << TransportFailure::Dropped << LocalFailure::DiskFull
                                                << QString() << 10 << false << QStringList{folder};
    }

    void causes()
    {
        QFETCH(int, direction);
        QFETCH(TransportFailure, transport);
        QFETCH(LocalFailure, local);
        QFETCH(QString, serviceMessage);
        QFETCH(int, percent);
        QFETCH(bool, retry);
        QFETCH(QStringList, named);
        FailedTry failed;
        failed.direction = static_cast<TransferDirection>(direction);
        failed.transport = transport;
        failed.local = local;
        failed.serviceMessage = serviceMessage;
        failed.percent = percent;
        failed.localPath = QStringLiteral("/data/3001/HR1/20240601080000_01.rcd");
        failed.host = QStringLiteral("10.1.2.3");
        failed.port = 7001;
        const TransferReason reason = describeFailedTry(failed);
        QCOMPARE(reason.retry, retry);
        // Each expected part only has to appear somewhere in the text; on failure, the whole text
        // is printed.
        for (const QString& part : named) {
            QVERIFY2(reason.text.contains(part), qPrintable(reason.text + QStringLiteral(" lacks ") + part));
        }
    }

    // Rows show the wait in whole seconds, rounded up: 30001 ms gives 31 s, 1 ms gives 1 s, and a
    // wait already past (-5 ms) gives 0 s.
    void retryTextRoundsUp_data()
    {
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("30 s") << qint64(30000) << QStringLiteral("30 s");
        QTest::newRow("a little more") << qint64(30001) << QStringLiteral("31 s");
        QTest::newRow("under a second") << qint64(1) << QStringLiteral("1 s");
        QTest::newRow("due") << qint64(-5) << QStringLiteral("0 s");
    }

    void retryTextRoundsUp()
    {
        QFETCH(qint64, waitMs);
        QFETCH(QString, seconds);
        // Only a substring is checked, so the wording around the seconds is not fixed.
        QVERIFY2(retryText(waitMs).contains(seconds), qPrintable(retryText(waitMs)));
    }
};

QTEST_GUILESS_MAIN(TestTransferReason)
#include "test_transferreason.moc"
