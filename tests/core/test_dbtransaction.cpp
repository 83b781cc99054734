/*
 * Checks DbTransaction against a DbConnection that init opens on a temporary file with the fixture
 * key, with table t recreated empty before each test. One test ends a transaction by commit or by
 * destruction and reads the rows back through writers. The other starts a second thread that
 * writes through the same connection while a transaction is open. It checks that this write waits
 * until the transaction ends, so a rollback never takes it away.
 */
#include "core/db/dbconnection.h"
#include "core/db/dbexception.h"
#include "core/db/dbtransaction.h"
#include "support/dbtestfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace DbTestFiles;

namespace {

// Returns the who column in insertion order (by rowid), so the list shows both which rows survived
// and which writer came first.
QStringList writers(DbConnection& db)
{
    QStringList result;
    DbQuery query = db.execQuery(QStringLiteral("SELECT who FROM t ORDER BY rowid"));
    for (; !query.eof(); query.nextRow()) {
        result << query.getStringField(0);
    }
    return result;
}

} // namespace

// A transaction owns the shared connection from its begin to its end: what it commits or rolls back is
// its own writes, never a statement another thread ran meanwhile.
class TestDbTransaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_db.open(m_dir.filePath(QStringLiteral("t.db")));
        m_db.key(kFixtureKey);
        // The table is dropped first because the temporary directory and its file outlive each
        // test; cleanup only closes the connection.
        m_db.execDML(QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (who text)"));
    }

    void cleanup() { m_db.close(); }

    void endsWithCommitOrRollback_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("committed") << true << QStringList{QStringLiteral("transaction")};
        // No commit here: leaving the scope must roll the insert back.
        QTest::newRow("rolled back on destruction") << false << QStringList();
    }

    void endsWithCommitOrRollback()
    {
        QFETCH(bool, commit);
        QFETCH(QStringList, expected);
        {
            DbTransaction transaction(m_db);
            m_db.execDML(QStringLiteral("INSERT INTO t VALUES ('transaction')"));
            if (commit) {
                transaction.commit();
            }
        }
        QCOMPARE(writers(m_db), expected);
        // The connection is free again: a new transaction begins.
        DbTransaction next(m_db);
        // A second transaction can begin and commit only if the first one released the connection.
        next.commit();
    }

    void otherThreadsWaitForTheTransaction_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<QStringList>("expected");
        // When the transaction rolls back, the other thread's row is the only one left, because it
        // ran after the rollback.
        QTest::newRow("rolled back") << false << QStringList{QStringLiteral("other thread")};
        QTest::newRow("committed") << true
                                   << QStringList{QStringLiteral("transaction"), QStringLiteral("other thread")};
    }

    void otherThreadsWaitForTheTransaction()
    {
        QFETCH(bool, commit);
        QFETCH(QStringList, expected);
        std::mutex mutex;
        std::condition_variable wrote;
        bool otherWrote = false;
        bool otherFailed = false;
        bool wroteInsideTransaction = false;
        std::thread other;
        {
            DbTransaction transaction(m_db);
            m_db.execDML(QStringLiteral("INSERT INTO t VALUES ('transaction')"));
            // The thread starts only after the transaction's own insert, and it signals through
            // the mutex and condition variable once its statement has returned.
            other = std::thread([&] {
                try {
                    m_db.execDML(QStringLiteral("INSERT INTO t VALUES ('other thread')"));
                } catch (const DbException&) {
                    otherFailed = true;
                }
                const std::lock_guard lock(mutex);
                otherWrote = true;
                wrote.notify_one();
            });
            // Gives the other thread's statement every chance to land inside this transaction.
            std::unique_lock lock(mutex);
            // This 300 ms wait must time out. If the other thread's statement returned while the
            // transaction was still open, wait_for yields true and the test fails.
            wroteInsideTransaction = wrote.wait_for(lock, std::chrono::milliseconds(300), [&] { return otherWrote; });
            lock.unlock();
            // Commit, or destruction at the closing brace, releases the connection, and the other
            // thread's insert then runs after this transaction's row.
            if (commit) {
                transaction.commit();
            }
        }
        // Joined only after the scope, because the other thread can finish only once the
        // transaction has ended.
        other.join();
        QVERIFY(!otherFailed);
        QVERIFY(!wroteInsideTransaction);
        QCOMPARE(writers(m_db), expected);
    }

private:
    QTemporaryDir m_dir;
    DbConnection m_db;
};

QTEST_GUILESS_MAIN(TestDbTransaction)
#include "test_dbtransaction.moc"
