#include "core/db/dbcontrol.h"
#include "core/dbcodec/pagecipher.h"
#include "support/dbtestfiles.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace DbTestFiles;

// The statement wrapper over the codec VFS: the foreign fixtures read back row for row, files that do
// not belong to the key are refused untouched, new files are written in the current layout, and the
// statements that would break an encrypted file are refused.
class TestDbConnection : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves the whole test object. init() empties it before each test, so
    // files do not carry over from one test to the next.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QJsonObject fixtureContent()
    {
        const QJsonDocument document =
            QJsonDocument::fromJson(readAll(TestPaths::fixture(QStringLiteral("db/fixtures.json"))));
        // Under content_small, each table name maps to an object whose "rows" array lists each
        // row's cells in column order.
        return document.object().value(QStringLiteral("content_small")).toObject();
    }

    static QString integrity(DbConnection& db)
    {
        DbQuery query = db.execQuery(QStringLiteral("PRAGMA integrity_check"));
        // This reads the first column of the first result row, which SQLite sets to "ok" when the
        // check finds nothing wrong.
        return query.getStringField(0);
    }

    // Passes only when the operation throws DbException with exactly this code and a message that
    // starts with the given prefix. A prefix is used because SQLite's detail text follows it.
    static void expectThrow(const std::function<void()>& operation, int code, const QString& message)
    {
        try {
            operation();
            // QFAIL returns only from this helper. The calling test then goes on, although it is
            // already marked as failed.
            QFAIL("no DbException");
        } catch (const DbException& e) {
            QCOMPARE(e.code(), code);
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }

    // A small table written through the codec into a new file.
    void createSample(const QString& file, int rows)
    {
        DbConnection db;
        db.open(file);
        db.key(kFixtureKey);
        db.execDML(QStringLiteral("CREATE TABLE t (id integer, note text)"));
        DbStatement insert = db.compileStatement(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
        db.execDML(QStringLiteral("begin transaction;"));
        for (int i = 0; i < rows; ++i) {
            insert.bind(1, i);
            // The repeated non-ASCII text lengthens each row. It also gives the new-file test a
            // string it must not find in clear in the raw file.
            insert.bind(2, QStringLiteral("记录 %1 ").arg(i).repeated(8));
            QCOMPARE(insert.execDML(), 1);
        }
        // All the inserts go into a single commit rather than one per row.
        db.execDML(QStringLiteral("commit transaction;"));
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before every test function and every data row. Only plain files are
        // removed, which covers the database and any -journal or -wal left beside it.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files)) {
            QFile::remove(path(name));
        }
    }

    void fixtureRows_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("A: legacy page 1, 1024") << "fixture-A.db";
        QTest::newRow("B: current page 1, 4096") << "fixture-B.db";
        QTest::newRow("E: current page 1, 1024") << "fixture-E.db";
    }

    void fixtureRows()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, fixture);
        const QString file = path(QStringLiteral("movira.db"));
        QVERIFY(copyFixture(fixture, file));
        // A snapshot taken before opening lets the last check prove that opening and reading wrote
        // nothing.
        const QByteArray before = readAll(file);
        DbConnection db;
        db.open(file);
        db.key(kFixtureKey);
        QCOMPARE(integrity(db), QStringLiteral("ok"));

        const QJsonObject content = fixtureContent();
        // The JSON must list exactly two tables.
        QCOMPARE(content.size(), 2);
        for (auto table = content.begin(); table != content.end(); ++table) {
            const QJsonArray expected = table.value().toObject().value(QStringLiteral("rows")).toArray();
            // Rows are read in rowid order and matched one for one against the order the JSON
            // gives.
            DbQuery query = db.execQuery(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table.key()));
            for (const QJsonValue& row : expected) {
                QVERIFY2(!query.eof(), qPrintable(table.key()));
                const QJsonArray cells = row.toArray();
                QCOMPARE(query.numFields(), cells.size());
                for (int column = 0; column < cells.size(); ++column) {
                    // JSON strings are compared as text, and every other cell is read as an
                    // integer.
                    if (cells.at(column).isString()) {
                        QCOMPARE(query.getStringField(column), cells.at(column).toString());
                    } else {
                        QCOMPARE(query.getIntField(column), cells.at(column).toInt());
                    }
                }
                query.nextRow();
            }
            // After the listed rows, no further row may follow.
            QVERIFY(query.eof());
        }
        db.close();
        QVERIFY(readAll(file) == before);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hotJournal");
        const QByteArray fixtureD = readAll(TestPaths::fixture(QStringLiteral("db/fixture-D.db")));
        const QByteArray plainA = readAll(TestPaths::fixture(QStringLiteral("db/plain-A.db")));
        QTest::newRow("other key") << fixtureD << false;
        QTest::newRow("other key, hot journal beside it") << fixtureD << true;
        QTest::newRow("plain database") << plainA << false;
        QTest::newRow("plain database, hot journal beside it") << plainA << true;
        QTest::newRow("text file") << QByteArray("这不是数据库 / not a database, just text\n").repeated(40) << false;
        QTest::newRow("shorter than the header") << QByteArray("SQLite") << false;
    }

    // Nothing may be written to a file the key does not open: not a header, not a journal playback.
    void refusedFiles()
    {
        REQUIRE_FIXTURES();
        QFETCH(QByteArray, content);
        QFETCH(bool, hotJournal);
        const QString file = path(QStringLiteral("movira.db"));
        const QString journal = file + QStringLiteral("-journal");
        // The journal is a fixed eight-byte start followed by 1024 filler bytes. The test only
        // needs to see it still present and unchanged afterwards.
        const QByteArray journalBytes = QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(1024, '\x5a');
        QVERIFY(writeAll(file, content));
        if (hotJournal) {
            QVERIFY(writeAll(journal, journalBytes));
        }
        DbConnection db;
        db.open(file);
        // key() is where the file is judged, so open() alone does not throw.
        expectThrow([&db] { db.key(kFixtureKey); }, 26, QStringLiteral("SQLITE_NOTADB[26]: file is not a database"));
        QVERIFY(!db.isOpen());
        // Because the refused key() closed the connection, the next statement fails in the wrapper
        // with code 1000 and never reaches SQLite.
        expectThrow([&db] { db.execDML(QStringLiteral("CREATE TABLE x (a)")); }, 1000,
                    QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
        QVERIFY(readAll(file) == content);
        // The journal must be neither played back into the file nor deleted.
        QCOMPARE(QFile::exists(journal), hotJournal);
        if (hotJournal) {
            QVERIFY(readAll(journal) == journalBytes);
        }
    }

    // A new file: bytes 16..23 in clear, the fixed first bytes of this key, nothing else readable; the
    // same key opens it again, another key does not.
    void newFileIsWrittenInTheCurrentLayout()
    {
        const QString file = path(QStringLiteral("new.db"));
        createSample(file, 50);
        QByteArray stored = readAll(file);
        QCOMPARE(stored.left(8).toHex(), QByteArray("50630a69dd9863eb"));
        QCOMPARE(stored.mid(16, 8).toHex(), QByteArray("1000010100402020"));
        // Neither the SQLite header text nor the inserted row text may appear anywhere in the raw
        // bytes.
        QVERIFY(!stored.contains("SQLite format 3"));
        QVERIFY(!stored.contains(QStringLiteral("记录").toUtf8()));
        const DbCodec::MasterKey key = DbCodec::deriveMasterKey(kFixtureKey);
        const auto info = DbCodec::inspectPageOne(key, reinterpret_cast<const std::uint8_t*>(stored.constData()));
        // Inspecting the raw page 1 with the same derived key must report the current layout and
        // 4096-byte pages, the size a new file gets here.
        QVERIFY(info && info->layout == DbCodec::PageOneLayout::Current && info->pageSize == 4096);

        DbConnection db;
        db.open(file);
        db.key(kFixtureKey);
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t")), 50);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        db.close();
        db.open(file);
        // The reopened file must refuse a second key at key(), just as the foreign files do.
        expectThrow([&db] { db.key(kOtherKey); }, 26, QStringLiteral("SQLITE_NOTADB[26]"));
    }

    // The layout page 1 was found in is kept, so older readers of a legacy file can still read it.
    void legacyFileKeepsItsLayout()
    {
        REQUIRE_FIXTURES();
        const QString file = path(QStringLiteral("movira.db"));
        QVERIFY(copyFixture(QStringLiteral("fixture-A.db"), file));
        {
            DbConnection db;
            db.open(file);
            db.key(kFixtureKey);
            db.execDML(QStringLiteral("INSERT INTO loginuser VALUES (30001, 'x', 0, 0, 0, '2024-01-01 08:00:00')"));
            // CREATE TABLE changes the schema, which starts on page 1. That forces page 1 to be
            // rewritten, and it must still come out in the legacy layout.
            db.execDML(QStringLiteral("CREATE TABLE extra (a text)"));
        }
        const QByteArray stored = readAll(file);
        const auto info = DbCodec::inspectPageOne(DbCodec::deriveMasterKey(kFixtureKey),
                                                  reinterpret_cast<const std::uint8_t*>(stored.constData()));
        QVERIFY(info && info->layout == DbCodec::PageOneLayout::Legacy && info->pageSize == 1024);
        DbConnection db;
        db.open(file);
        db.key(kFixtureKey);
        // The fixture's rows plus the one inserted above give three.
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM loginuser")), 3);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    void refusedPragmas_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("WAL") << QStringList{QStringLiteral("PRAGMA journal_mode=WAL")};
        // EXCLUSIVE locking comes first because in that mode SQLite can run WAL without a
        // shared-memory file. The refusal must hold on that path as well.
        QTest::newRow("WAL in exclusive locking mode")
            << QStringList{QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), QStringLiteral("PRAGMA journal_mode=wal")};
        QTest::newRow("larger page size") << QStringList{QStringLiteral("PRAGMA page_size=8192")};
        QTest::newRow("smaller page size") << QStringList{QStringLiteral("PRAGMA main.page_size=1024")};
    }

    // The last statement is refused; a VACUUM afterwards keeps the page size and every row.
    void refusedPragmas()
    {
        QFETCH(QStringList, statements);
        const QString file = path(QStringLiteral("pragma.db"));
        createSample(file, 200);
        DbConnection db;
        db.open(file);
        db.key(kFixtureKey);
        // Every statement before the last is set-up and must succeed. Only the last one is
        // expected to fail, with SQLITE_ERROR.
        const QString refused = statements.takeLast();
        for (const QString& statement : statements) {
            db.execDML(statement);
        }
        expectThrow([&] { db.execDML(refused); }, 1, QStringLiteral("SQLITE_ERROR[1]: "));
        db.execDML(QStringLiteral("VACUUM"));
        QCOMPARE(db.execQuery(QStringLiteral("PRAGMA journal_mode")).getStringField(0), QStringLiteral("delete"));
        QCOMPARE(db.execScalar(QStringLiteral("PRAGMA page_size")), 4096);
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t")), 200);
        // Reopening shows the file is still whole from disk, and no -wal file was ever created.
        db.close();
        db.open(file);
        db.key(kFixtureKey);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t")), 200);
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    }

    // SQLite would quietly open such a file read-only; the program needs to write, so it is refused.
    void readOnlyFileIsRefused()
    {
        REQUIRE_FIXTURES();
        const QString file = path(QStringLiteral("movira.db"));
        QVERIFY(copyFixture(QStringLiteral("fixture-A.db"), file));
        // The file is made read-only for owner, group and others.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Root writes files whatever their permissions say; the immutable attribute stops it too.
        const auto setImmutable = [&file](bool on) {
            const QString flag = on ? QStringLiteral("+i") : QStringLiteral("-i");
            // QProcess::execute returns the exit code, or a negative value when chattr cannot be
            // started or crashes. Any nonzero result counts as a failure.
            return QProcess::execute(QStringLiteral("chattr"), {flag, file});
        };
        struct Undo
        {
            std::function<void()> run;
            // The destructor runs on every way out of this function, including QSKIP and failed
            // checks that return early. The file is therefore never left immutable, which would
            // stop its removal later.
            ~Undo() { run(); }
        } const undo{[&] { setImmutable(false); }};
        const auto writable = [&file] { return QFile(file).open(QIODevice::ReadWrite); };
        // The test is skipped if the file is still writable and either chattr fails or the file
        // stays writable with the immutable flag set. A user who cannot write the file never runs
        // chattr at all.
        if (writable() && (setImmutable(true) != 0 || writable())) {
            QSKIP("this user can write the read-only file");
        }
        DbConnection db;
        // The refusal comes from open() itself, before any key is given, with code 8.
        expectThrow([&] { db.open(file); }, 8,
                    QStringLiteral("SQLITE_READONLY[8]: attempt to write a readonly database"));
        QVERIFY(!db.isOpen());
    }

    void exceptionMessage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok") << 0 << "SQLITE_OK[0]: text";
        QTest::newRow("error") << 1 << "SQLITE_ERROR[1]: text";
        QTest::newRow("not a database") << 26 << "SQLITE_NOTADB[26]: text";
        QTest::newRow("row") << 100 << "SQLITE_ROW[100]: text";
        QTest::newRow("done") << 101 << "SQLITE_DONE[101]: text";
        QTest::newRow("wrapper") << 1000 << "CPPSQLITE_ERROR[1000]: text";
        // A code with no known name still gets a message, under UNKNOWN_ERROR. what() must hold
        // the same text as message(), encoded as UTF-8.
        QTest::newRow("unknown") << 77 << "UNKNOWN_ERROR[77]: text";
    }

    void exceptionMessage()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        const DbException e(code, QStringLiteral("text"));
        QCOMPARE(e.message(), message);
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }

    void statementErrors()
    {
        DbConnection db;
        // Before open() there is no connection, so the wrapper answers with code 1000.
        expectThrow([&] { db.execQuery(QStringLiteral("SELECT 1")); }, 1000,
                    QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
        db.open(path(QStringLiteral("errors.db")));
        db.key(kFixtureKey);
        db.execDML(QStringLiteral("CREATE TABLE t (id integer UNIQUE, note text)"));
        db.execDML(QStringLiteral("INSERT INTO t VALUES (1, NULL)"));
        expectThrow([&] { db.execDML(QStringLiteral("SELEC 1")); }, 1,
                    QStringLiteral("SQLITE_ERROR[1]: near \"SELEC\""));
        expectThrow([&] { db.execQuery(QStringLiteral("SELECT * FROM missing_table")); }, 1,
                    QStringLiteral("SQLITE_ERROR[1]: no such table: missing_table"));
        // A second row with id 1 breaks the UNIQUE column and gives code 19.
        expectThrow([&] { db.execDML(QStringLiteral("INSERT INTO t VALUES (1, 'again')")); }, 19,
                    QStringLiteral("SQLITE_CONSTRAINT[19]"));
        // A scalar query that returns no row is a wrapper error, not a zero.
        expectThrow([&] { db.execScalar(QStringLiteral("SELECT id FROM t WHERE id = 5")); }, 1000,
                    QStringLiteral("CPPSQLITE_ERROR[1000]: Invalid scalar query"));
        DbStatement statement = db.compileStatement(QStringLiteral("SELECT note FROM t WHERE id = ?1"));
        // The statement has one parameter and parameters count from 1. Both index 2 and index 0
        // are therefore refused.
        expectThrow([&] { statement.bind(2, 1); }, 1000,
                    QStringLiteral("CPPSQLITE_ERROR[1000]: Error binding int param"));
        expectThrow([&] { statement.bind(0, QStringLiteral("x")); }, 1000,
                    QStringLiteral("CPPSQLITE_ERROR[1000]: Error binding string param"));
        statement.bind(1, 1);
        DbQuery query = statement.execQuery();
        QVERIFY(query.fieldIsNull(0));
        // The only matching row has a NULL note, so the getters with a default return that
        // default.
        QCOMPARE(query.getStringField(0, QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(query.getIntField(0, -1), -1);
        const QString invalidField = QStringLiteral("CPPSQLITE_ERROR[1000]: Invalid field index requested");
        // The query has one column, so field index 1 is out of range.
        expectThrow([&] { query.getIntField(1); }, 1000, invalidField);
        query.nextRow();
        QVERIFY(query.eof());
        // Past the last row, reading any field throws the same invalid-index error.
        expectThrow([&] { query.getStringField(0); }, 1000, invalidField);
        db.close();
        // The statement outlives the connection's close(), but running it afterwards gives the
        // not-open error.
        expectThrow([&] { statement.execQuery(); }, 1000, QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
    }

    // Numbered parameters, reuse after rebinding, changed-row counts and case-blind table names.
    void statements()
    {
        DbConnection db;
        db.open(path(QStringLiteral("statements.db")));
        db.key(kFixtureKey);
        db.execDML(QStringLiteral("CREATE TABLE LOCALDATAFILEINFO (c_filename text, i_size integer)"));
        // tableExists matches the name regardless of case, since the table was created in upper
        // case.
        QVERIFY(db.tableExists(QStringLiteral("localdatafileinfo")));
        QVERIFY(!db.tableExists(QStringLiteral("loginuser")));
        // Parameters are bound by number, not position: bind(1) fills i_size and bind(2) fills
        // c_filename.
        DbStatement insert = db.compileStatement(QStringLiteral("INSERT INTO LOCALDATAFILEINFO VALUES (?2, ?1)"));
        for (int i = 0; i < 3; ++i) {
            insert.bind(1, 1000 + i);
            insert.bind(2, QStringLiteral("文件%1.rcd").arg(i));
            QCOMPARE(insert.execDML(), 1);
        }
        // The sizes are 1000, 1001 and 1002. Only the last two exceed 1000, so the UPDATE reports
        // 2 changed rows.
        QCOMPARE(db.execDML(QStringLiteral("UPDATE LOCALDATAFILEINFO SET i_size = 0 WHERE i_size > 1000;")), 2);
        DbStatement select = db.compileStatement(
            QStringLiteral("SELECT c_filename, i_size FROM LOCALDATAFILEINFO WHERE c_filename = ?"));
        // A bare ? counts as parameter 1.
        select.bind(1, QStringLiteral("文件0.rcd"));
        DbQuery first = select.execQuery();
        QCOMPARE(first.getIntField(1), 1000);
        // The statement is rebound after the first result was read. The second run sees the size
        // the UPDATE set, 1002 turned into 0.
        select.bind(1, QStringLiteral("文件2.rcd"));
        DbQuery second = select.execQuery();
        QCOMPARE(second.getStringField(0), QStringLiteral("文件2.rcd"));
        QCOMPARE(second.getIntField(1), 0);
        // The moved-to query goes on from the same row. There is only one match, so one nextRow()
        // reaches the end.
        DbQuery moved = std::move(second);
        moved.nextRow();
        QVERIFY(moved.eof());
    }

    // The one connection is shared by several threads.
    void threadsShareOneConnection()
    {
        DbConnection db;
        db.open(path(QStringLiteral("threads.db")));
        db.key(kFixtureKey);
        db.execDML(QStringLiteral("CREATE TABLE t (worker integer, n integer)"));
        constexpr int kWorkers = 4;
        constexpr int kRows = 40;
        std::vector<std::thread> workers;
        std::atomic<int> failures = 0;
        for (int worker = 0; worker < kWorkers; ++worker) {
            // Each thread compiles its own statements on the shared connection. A DbException is
            // counted atomically instead of checked in the thread.
            workers.emplace_back([&db, &failures, worker] {
                try {
                    for (int n = 0; n < kRows; ++n) {
                        DbStatement insert = db.compileStatement(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
                        insert.bind(1, worker);
                        insert.bind(2, n);
                        insert.execDML();
                        db.execScalar(QStringLiteral("SELECT count(*) FROM t"));
                    }
                } catch (const DbException&) {
                    ++failures;
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        QCOMPARE(failures.load(), 0);
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(*) FROM t")), kWorkers * kRows);
        // n stays below 1000, so worker * 1000 + n is distinct for every pair; worker 2 with n 39
        // gives 2039. A count of 160 distinct values shows no row was lost or written twice.
        QCOMPARE(db.execScalar(QStringLiteral("SELECT count(DISTINCT worker * 1000 + n) FROM t")), kWorkers * kRows);
    }
};

QTEST_GUILESS_MAIN(TestDbConnection)
#include "test_dbconnection.moc"
