#include "platform/instancechannel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

namespace {

// A second start runs in a process of its own; here its send runs on a thread of its own, while this
// thread's event loop lets the first copy hear it.
std::future<bool> sendLater(const QString& programDir, const QString& message, int timeoutMs = 5000)
{
    return std::async(std::launch::async, [programDir, message, timeoutMs] {
        const InstanceChannel second(programDir, QStringLiteral("Orvito365"));
        return second.send(message, timeoutMs);
    });
}

bool settle(std::future<bool>& sent)
{
    while (sent.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return sent.get();
}

} // namespace

// The hand-over of a recording from a second start to the running copy.
class TestInstanceChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runningCopyHearsTheSecondStart_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("path") << "/home/user/recordings/202606140830001.rcd";
        QTest::newRow("non-latin path") << "/home/用户/记录 1/202606140830001.rcd";
        QTest::newRow("largest message") << QString(InstanceChannel::MaxMessageBytes, QLatin1Char('x'));
    }
    void runningCopyHearsTheSecondStart()
    {
        QFETCH(QString, message);
        QTemporaryDir dir;
        InstanceChannel first(dir.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &InstanceChannel::received);
        std::future<bool> sent = sendLater(dir.path() + QLatin1Char('/'), message);
        QVERIFY(settle(sent));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), message);
    }

    // Nobody listens: the second start knows at once that it was not heard (and is refused as before).
    void nobodyListening()
    {
        QTemporaryDir dir;
        const InstanceChannel second(dir.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        QVERIFY(!second.send(QStringLiteral("/tmp/a.rcd"), 1000));
    }

    // Each program directory has its own channel, and there is one listener per channel.
    void channelsOfOtherDirectoriesAreApart()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        InstanceChannel first(a.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        QVERIFY(first.listen());
        InstanceChannel again(a.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        QVERIFY(!again.listen());
        const InstanceChannel other(b.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        QVERIFY(!other.send(QStringLiteral("/tmp/a.rcd"), 1000));
    }

    // What cannot be a message is not sent.
    void emptyOrOversizedMessagesAreNotSent()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        InstanceChannel first(programDir, QStringLiteral("Orvito365"));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &InstanceChannel::received);
        std::future<bool> empty = sendLater(programDir, QString());
        QVERIFY(!settle(empty));
        std::future<bool> oversized =
            sendLater(programDir, QString(InstanceChannel::MaxMessageBytes + 1, QLatin1Char('x')));
        QVERIFY(!settle(oversized));
        QCOMPARE(received.size(), 0);
    }

    void closedListenerFreesTheChannel()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        {
            InstanceChannel first(programDir, QStringLiteral("Orvito365"));
            QVERIFY(first.listen());
        }
        InstanceChannel next(programDir, QStringLiteral("Orvito365"));
        QVERIFY(next.listen());
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "test_instancechannel.moc"
