/*
 * Runs movira-cli db check on copies of fixture databases in temporary program folders and checks
 * the listed tables, the JSON form, the errors for a database that does not open or cannot be
 * found, and a usage error. prepare sets up each folder with the fixture as movira.db and a
 * MOVIRA.ini that holds the database key. run starts the CLI with no input and collects its status
 * and output. Each test compares the bytes of movira.db before and after, to show that the check
 * leaves the file as it was.
 */
#include "support/dbtestfiles.h"
#include "support/testpaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace DbTestFiles;

// movira-cli db check: the program directory's database opened with the configured key, one line per
// table with its row count; a database that does not open is reported and left untouched.
class TestCliDb : public QObject
{
    Q_OBJECT

private:
    struct Result
    {
        int exitCode;
        QByteArray out;
        QByteArray err;
    };

    // Waits for the default 30 seconds; stdin is never written, so a command that asks anything
    // gets no answer.
    static Result run(const QString& programDir, const QStringList& args)
    {
        QProcess cli;
        cli.start(QStringLiteral(MOVIRA_CLI_PATH), QStringList{QStringLiteral("--program-dir"), programDir} + args);
        cli.waitForFinished();
        return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
    }

    // Fails if the copy fails, and then writes no ini at all, because && stops at the first false.
    static bool prepare(const QTemporaryDir& dir, const QString& fixture)
    {
        return copyFixture(fixture, dir.filePath(QStringLiteral("movira.db")))
               && writeAll(dir.filePath(QStringLiteral("MOVIRA.ini")), "[DATABASE]\nKey=Mv7#qL2@xZ9p\n");
    }

private Q_SLOTS:
    void tablesWithRowCounts_data()
    {
        QTest::addColumn<QString>("fixture");
        // Both fixtures must give exactly the same tables and counts below.
        QTest::newRow("legacy page 1") << "fixture-A.db";
        QTest::newRow("current page 1, 4096") << "fixture-B.db";
    }

    void tablesWithRowCounts()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        QVERIFY(prepare(dir, fixture));
        // These bytes are compared at the end to show that the check did not write to the file.
        const QByteArray before = readAll(dir.filePath(QStringLiteral("movira.db")));

        const Result text = run(dir.path(), {QStringLiteral("db"), QStringLiteral("check")});
        QCOMPARE(text.exitCode, 0);
        // One line per table, the name and the row count separated by a tab, in this order.
        QCOMPARE(text.out, QByteArray("loginuser\t2\nLOCALDATAFILEINFO\t3\n"));

        const Result json = run(dir.path(), {QStringLiteral("db"), QStringLiteral("check"), QStringLiteral("--json")});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
        // The JSON form is an array with one object per table, in the same order as the text,
        // holding table and rows.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("table")).toString(), QStringLiteral("LOCALDATAFILEINFO"));
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("rows")).toInt(), 3);

        QVERIFY(readAll(dir.filePath(QStringLiteral("movira.db"))) == before);
    }

    void wrongKeyFails()
    {
        REQUIRE_FIXTURES();
        QTemporaryDir dir;
        // This fixture, read with the same key as the others, must fail to open.
        QVERIFY(prepare(dir, QStringLiteral("fixture-D.db")));
        const QByteArray before = readAll(dir.filePath(QStringLiteral("movira.db")));
        const Result result = run(dir.path(), {QStringLiteral("db"), QStringLiteral("check")});
        QCOMPARE(result.exitCode, 1);
        // The SQLite result name and code appear on stderr, stdout stays empty and the file is
        // unchanged.
        QVERIFY2(result.err.contains("SQLITE_NOTADB[26]: file is not a database"), result.err.constData());
        QVERIFY(result.out.isEmpty());
        QVERIFY(readAll(dir.filePath(QStringLiteral("movira.db"))) == before);
    }

    // The database that cannot be opened is named, so the user knows which file to look at.
    void missingProgramDirectoryNamesTheDatabase()
    {
        QTemporaryDir dir;
        // The folder is never created, so the database in it cannot be opened.
        const QString missing = dir.filePath(QStringLiteral("no-such-dir"));
        const Result result = run(missing, {QStringLiteral("db"), QStringLiteral("check")});
        QCOMPARE(result.exitCode, 1);
        // The message starts with the full path of movira.db, so the missing folder can be seen in
        // it.
        const QByteArray expected = (missing + QStringLiteral("/movira.db: SQLITE_CANTOPEN")).toUtf8();
        QVERIFY2(result.err.contains(expected), result.err.constData());
        QVERIFY(result.out.isEmpty());
    }

    void usageError()
    {
        QTemporaryDir dir;
        // list is not a db verb, so the run ends with the usage status 2 before any database is
        // opened.
        QCOMPARE(run(dir.path(), {QStringLiteral("db"), QStringLiteral("list")}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliDb)
#include "test_clidb.moc"
