#include "core/common/fileio.h"
#include "core/db/dbcontrol.h"
#include "support/dbtestfiles.h"
#include "support/faultcases.h"
#include "support/faultvfs.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace DbTestFiles;

namespace {

constexpr int kCommittedRows = 400;
// Of the transaction that meets faults: rows added, and committed rows changed (every 40th).
constexpr int kAddedRows = 30;
constexpr int kChangedRows = (kCommittedRows + kAddedRows + 39) / 40;
const char kCrashWriterArgument[] = "--crash-writer";

// Rows long enough to fill many pages, so that a small page cache spills them before the commit.
QString note(const char* kind, int n)
{
    return QStringLiteral("%1-%2-").arg(QLatin1String(kind)).arg(n).repeated(6);
}

// The child: changes committed rows and adds new ones in one transaction with a tiny page cache, so
// SQLite writes changed pages into the database before the commit, then waits to be killed.
int runCrashWriter(const QString& file)
{
    try {
        DbConnection db;
        db.open(file);
        db.key(kFixtureKey);
        db.execDML(QStringLiteral("PRAGMA cache_size=4"));
        db.execDML(QStringLiteral("begin transaction;"));
        db.execDML(QStringLiteral("UPDATE t SET note = 'changed' WHERE id % 3 = 0"));
        DbStatement insert = db.compileStatement(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
        for (int i = 0; i < 600; ++i) {
            insert.bind(1, 100000 + i);
            insert.bind(2, note("uncommitted", i));
            insert.execDML();
        }
        std::puts("in transaction");
        std::fflush(stdout);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    } catch (const DbException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

// A database written through the codec stays consistent across many transactions, rollbacks, failed
// statements and a writer killed in the middle of a transaction; the journal on disk holds only
// encrypted page images.
class TestDbRobustness : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString dbPath() const { return m_dir.filePath(QStringLiteral("robust.db")); }

    static QString integrity(DbConnection& db)
    {
        return db.execQuery(QStringLiteral("PRAGMA integrity_check")).getStringField(0);
    }

    void createCommitted()
    {
        QFile::remove(dbPath());
        DbConnection db;
        db.open(dbPath());
        db.key(kFixtureKey);
        db.execDML(QStringLiteral("PRAGMA page_size=1024"));
        db.execDML(QStringLiteral("CREATE TABLE t (id integer UNIQUE, note text)"));
        db.execDML(QStringLiteral("begin transaction;"));
        DbStatement insert = db.compileStatement(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
        for (int i = 0; i < kCommittedRows; ++i) {
            insert.bind(1, i);
            insert.bind(2, note("committed", i));
            insert.execDML();
        }
        db.execDML(QStringLiteral("commit transaction;"));
    }

    // One transaction that adds rows and changes committed ones, some of which spill from a small cache
    // before the commit.
    static void addAndChange(DbConnection& db)
    {
        db.execDML(QStringLiteral("PRAGMA cache_size=8"));
        db.execDML(QStringLiteral("begin transaction;"));
        DbStatement insert = db.compileStatement(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
        for (int i = 0; i < kAddedRows; ++i) {
            insert.bind(1, kCommittedRows + i);
            insert.bind(2, note("added", i));
            insert.execDML();
        }
        db.execDML(QStringLiteral("UPDATE t SET note = 'changed' WHERE id % 40 = 0"));
        db.execDML(QStringLiteral("commit transaction;"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before any database is opened, so that the page codec writes through it.
        QVERIFY(FaultVfs::install());
    }

    void ioFaults_data() { FaultCases::addRows(); }

    void ioFaults()
    {
        // Each write or sync of a transaction (journal and database pages) fails in turn: the statement
        // reports the failure, and once the disk works again the database opens, passes its integrity
        // check and holds either the whole transaction or none of it.
        QFETCH(FileIo::Call, call);
        QFETCH(FileIo::Fault, fault);
        createCommitted();
        const QByteArray committed = readAll(dbPath());
        for (int at = 0;; ++at) {
            QVERIFY(writeAll(dbPath(), committed));
            QFile::remove(dbPath() + QStringLiteral("-journal"));
            bool struck = false;
            bool failed = false;
            {
                const FileIo::FaultPlan plan(call, fault, at);
                try {
                    DbConnection db;
                    db.open(dbPath());
                    db.key(kFixtureKey);
                    addAndChange(db);
                } catch (const DbException&) {
                    failed = true;
                }
                struck = plan.struck();
            }
            if (!struck) {
                QVERIFY(at > 0);
                QVERIFY(!failed);
                break;
            }
            QVERIFY2(failed, qPrintable(QStringLiteral("fault at call %1 went unreported").arg(at)));
            DbConnection db;
            db.open(dbPath());
            db.key(kFixtureKey);
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            const int rows = db.execScalar(QStringLiteral("SELECT count(*) FROM t"));
            const int changed = db.execScalar(QStringLiteral("SELECT count(*) FROM t WHERE note = 'changed'"));
            QVERIFY2(
                (rows == kCommittedRows && changed == 0)
                    || (rows == kCommittedRows + kAddedRows && changed == kChangedRows),
                qPrintable(QStringLiteral("fault at call %1: %2 rows, %3 changed").arg(at).arg(rows).arg(changed)));
        }
    }

    void manyTransactionsWithRollbacks()
    {
        createCommitted();
        DbConnection db;
        db.open(dbPath());
        db.key(kFixtureKey);
        // Without fsync the journal is written and played back all the same; only power loss would differ.
        db.execDML(QStringLiteral("PRAGMA cache_size=8; PRAGMA synchronous=OFF;"));
        DbStatement insert = db.compileStatement(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
        int expected = kCommittedRows;
        int nextId = kCommittedRows;
        for (int round = 0; round < 40; ++round) {
            const bool commit = round % 3 != 1;
            const int rows = 5 + (round * 37) % 150;
            db.execDML(QStringLiteral("begin transaction;"));
            for (int i = 0; i < rows; ++i) {
                insert.bind(1, nextId + i);
                insert.bind(2, note("round", round));
                QCOMPARE(insert.execDML(), 1);
            }
            db.execDML(QStringLiteral("UPDATE t SET note = note || 'x' WHERE id % 7 = %1").arg(round % 7));
            db.execDML(QStringLiteral("DELETE FROM t WHERE id % 11 = 0 AND id >= %1").arg(nextId));
            int kept = 0;
            for (int id = nextId; id < nextId + rows; ++id) {
                kept += id % 11 == 0 ? 0 : 1;
            }
            // A statement that fails half-way (a duplicate id) is undone on its own; the transaction goes on.
            QVERIFY_THROWS_EXCEPTION(
                DbException,
                db.execDML(QStringLiteral("INSERT INTO t SELECT id + 1, note FROM t WHERE id >= %1").arg(nextId)));
            QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t WHERE id >= %1").arg(nextId)), kept);
            db.execDML(commit ? QStringLiteral("commit transaction;") : QStringLiteral("rollback transaction;"));
            if (commit) {
                expected += kept;
                nextId += rows;
            }
            QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t")), expected);
        }
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        db.close();
        QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-journal")));
        db.open(dbPath());
        db.key(kFixtureKey);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t")), expected);
    }

    void writerKilledInTheMiddleOfATransaction()
    {
        createCommitted();
        const QByteArray committed = readAll(dbPath());
        const QString journal = dbPath() + QStringLiteral("-journal");

        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCrashWriterArgument), dbPath()});
        QVERIFY(writer.waitForStarted());
        QVERIFY2(writer.waitForReadyRead(60000), writer.readAllStandardError().constData());
        QCOMPARE(writer.readLine().trimmed(), QByteArray("in transaction"));

        // The crash leaves a hot journal and a database that already holds uncommitted pages.
        const QByteArray journalBytes = readAll(journal);
        const QByteArray changed = readAll(dbPath());
        QVERIFY(journalBytes.size() > 4096);
        QVERIFY(changed != committed);
        for (const QByteArray& bytes : {journalBytes, changed}) {
            QVERIFY(!bytes.contains("committed-"));
            QVERIFY(!bytes.contains("changed"));
            QVERIFY(!bytes.contains("SQLite format 3"));
        }
        writer.kill();
        QVERIFY(writer.waitForFinished());

        DbConnection db;
        db.open(dbPath());
        db.key(kFixtureKey);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t")), kCommittedRows);
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t WHERE note = 'changed' OR id >= 100000")), 0);
        DbQuery row = db.execQuery(QStringLiteral("SELECT note FROM t WHERE id = 399"));
        QCOMPARE(row.getStringField(0), note("committed", 399));
        db.close();
        QVERIFY(!QFile::exists(journal));
        // Rolling back restores every page exactly, and encryption is deterministic.
        QVERIFY(readAll(dbPath()) == committed);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kCrashWriterArgument) == 0) {
        return runCrashWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestDbRobustness test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_dbrobustness.moc"
