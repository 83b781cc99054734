#include "core/transfer/transferlock.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The claim on one recording's transfer: one holder at a time, in one process or two, and never left
// behind by a holder that died.
class TestTransferLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static QueuedTransfer entry(const QString& fileName, TransferDirection direction = TransferDirection::Upload)
    {
        QueuedTransfer queued;
        queued.direction = direction;
        queued.userNumber = QStringLiteral("3001");
        queued.record.m_fileName = fileName;
        queued.record.m_deviceNumber = QStringLiteral("HR1");
        return queued;
    }

private Q_SLOTS:
    void oneHolderAtATime()
    {
        const QueuedTransfer recording = entry(QStringLiteral("20240601080000_01.rcd"));
        std::optional<TransferLock> first = TransferLock::tryClaim(m_dir.path(), recording);
        QVERIFY(first);
        QVERIFY(!TransferLock::tryClaim(m_dir.path(), recording));
        QVERIFY(TransferLock::isHeld(m_dir.path(), recording));
        // Other recordings, and the other direction of the same one, are claimed on their own.
        QVERIFY(TransferLock::tryClaim(m_dir.path(), entry(QStringLiteral("20240601090000_01.rcd"))));
        QVERIFY(TransferLock::tryClaim(m_dir.path(), entry(recording.record.m_fileName, TransferDirection::Download)));
        // Moved, the claim goes with it.
        TransferLock moved = std::move(*first);
        first.reset();
        QVERIFY(TransferLock::isHeld(m_dir.path(), recording));
        {
            const TransferLock gone = std::move(moved);
        }
        QVERIFY(!TransferLock::isHeld(m_dir.path(), recording));
    }

    // A holder killed in the middle of its transfer leaves no claim; while it lives, it holds it
    // against this process.
    void killedHolderLeavesNoClaim()
    {
        const QueuedTransfer recording = entry(QStringLiteral("20240601100000_01.rcd"));
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const std::optional<TransferLock> held = TransferLock::tryClaim(m_dir.path(), recording);
            const char answer = held ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        char answer = 0;
        QCOMPARE(::read(ready[0], &answer, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);
        QCOMPARE(answer, 'y');
        QVERIFY(TransferLock::isHeld(m_dir.path(), recording));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(TransferLock::tryClaim(m_dir.path(), recording));
    }

    // Names from the recorder or the service never become a path: the lock files stay in their folder.
    void namesDoNotLeaveTheFolder()
    {
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data"));
        QueuedTransfer hostile = entry(QStringLiteral("../../escaped.rcd"));
        hostile.record.m_deviceNumber = QStringLiteral("/tmp/x");
        QVERIFY(TransferLock::tryClaim(data, hostile));
        QDirIterator files(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            QVERIFY2(path.startsWith(data + QLatin1Char('/')), qPrintable(path));
            ++count;
        }
        QCOMPARE(count, 1);
    }
};

QTEST_GUILESS_MAIN(TestTransferLock)
#include "test_transferlock.moc"
