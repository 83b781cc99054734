/*
 * Checks the single-instance lock, which is kept per program directory and name. A second object
 * in the same directory is refused while the first exists and accepted once it is destroyed. Other
 * directories are independent. A lock file left by a killed process does not block the next start.
 */
#include "platform/singleinstance.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyIsRefusedUntilTheFirstEnds()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        {
            const SingleInstance first(programDir, QStringLiteral("Orvito365"));
            QVERIFY(first.isFirst());
            const SingleInstance second(programDir, QStringLiteral("Orvito365"));
            QVERIFY(!second.isFirst());
        }
        const SingleInstance again(programDir, QStringLiteral("Orvito365"));
        QVERIFY(again.isFirst());
    }

    void otherProgramDirectoriesDoNotInterfere()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        const SingleInstance first(a.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        const SingleInstance other(b.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        QVERIFY(first.isFirst());
        QVERIFY(other.isFirst());
    }

    void lockOfACrashedCopyDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        // The child takes the lock and kills itself with SIGKILL, so no destructor runs and the
        // lock file stays behind. _exit is reached only if raise returns.
        const pid_t child = fork();
        if (child == 0) {
            const SingleInstance held(programDir, QStringLiteral("Orvito365"));
            ::raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        // The stale file still exists, so being first cannot depend only on whether the lock file
        // is present.
        QVERIFY(QFile::exists(programDir + QStringLiteral("Orvito365.lock")));
        const SingleInstance next(programDir, QStringLiteral("Orvito365"));
        QVERIFY(next.isFirst());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
