#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/common/programpaths.h"
#include "core/db/dbcontrol.h"
#include "core/dbcodec/pagecipher.h"
#include "support/dbtestfiles.h"
#include "support/testpaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace DbTestFiles;

// Start-up and shutdown of the process-wide connection: the configured key, missing tables created
// with the program's columns, and files that do not open as this program's database logged and left
// exactly as they were.
class TestDbControl : public QObject
{
    Q_OBJECT

private:
    // Holds the ini file, log configuration, log file and database for the whole run; it is
    // removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;

    // Ends in a slash because callers append file names to it directly, and setProgramDir receives
    // it in this form.
    QString programDir() const { return m_dir.path() + QLatin1Char('/'); }
    QString dbPath() const { return programDir() + QStringLiteral("movira.db"); }

    // Writes the settings file and makes AppSettings read it again, so the key DBInit picks up
    // comes from this text; call it before DBInit.
    void configure(const QByteArray& ini)
    {
        QVERIFY(writeAll(programDir() + QStringLiteral("MOVIRA.ini"), ini));
        AppSettings::instance().Read();
    }

    // Lists each column as "name type", with the type lowercased, in declared order: field 1 of
    // table_info is the name and field 2 the declared type. A table that does not exist gives an
    // empty list.
    static QStringList columns(const QString& table)
    {
        QStringList described;
        DbQuery query = DbControl::connection().execQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (; !query.eof(); query.nextRow()) {
            described << query.getStringField(1) + QLatin1Char(' ') + query.getStringField(2).toLower();
        }
        return described;
    }

    // True when the file's first page checks out under the master key derived from the passphrase;
    // a file shorter than 32 bytes is rejected without calling inspectPageOne.
    static bool encryptedWith(const QByteArray& stored, const QByteArray& passphrase)
    {
        return stored.size() >= 32
               && DbCodec::inspectPageOne(DbCodec::deriveMasterKey(passphrase),
                                          reinterpret_cast<const std::uint8_t*>(stored.constData()));
    }

private Q_SLOTS:
    // Points the program directory at the temporary folder and configures logging there from the
    // shipped properties file, so the log that refusedFile reads is written into the same folder.
    void initTestCase()
    {
        ProgramPaths::instance().setProgramDir(programDir());
        QVERIFY(QFile::copy(QStringLiteral(MOVIRA_SOURCE_DIR "/dist/log4cxx.properties"),
                            programDir() + QStringLiteral("log4cxx.properties")));
        QVERIFY(Log::configure(programDir(), programDir()));
    }

    // Runs after every test, failed ones included, so the next test never finds an open connection
    // or a leftover database file.
    void cleanup()
    {
        DbControl::DBDeInit();
        QFile::remove(dbPath());
    }

    void newFileGetsBothTables()
    {
        configure("[DATABASE]\nKey=Mv7#qL2@xZ9p\n");
        DbControl::DBInit(dbPath());
        QVERIFY(DbControl::connection().isOpen());
        // An empty openError means the last DBInit succeeded.
        QCOMPARE(DbControl::openError(), QString());
        // A new file receives both tables with exactly these columns and types, in this order.
        QCOMPARE(columns(QStringLiteral("loginuser")),
                 QStringLiteral("i_userid integer,c_password text,i_isdefaultuser integer,i_issavepasswd integer,"
                                "i_isautologin integer,t_lastlogintime text")
                     .split(QLatin1Char(',')));
        QCOMPARE(columns(QStringLiteral("LOCALDATAFILEINFO")),
                 QStringLiteral("c_filename text,c_prono text,i_userid integer,i_type integer,i_size integer,"
                                "t_starttime text,t_stoptime text,i_istatus integer,c_filepath text,PersonName text")
                     .split(QLatin1Char(',')));
        // After DBDeInit the connection reports closed, and any statement sent through it throws
        // DbException.
        DbControl::DBDeInit();
        QVERIFY(!DbControl::connection().isOpen());
        QVERIFY_THROWS_EXCEPTION(DbException, DbControl::connection().execScalar(QStringLiteral("SELECT 1")));
        // The file created under the configured key must decrypt with kFixtureKey, so the
        // passphrase in the ini text and the fixture key are the same.
        QVERIFY(encryptedWith(readAll(dbPath()), kFixtureKey));
    }

    void defaultKeyWithoutASetting()
    {
        // The settings file has no [DATABASE] key, so the file must be encrypted with
        // AppSettings::defaultDatabaseKey instead.
        configure("[DEFAULT]\nLANGUAGE=0\n");
        DbControl::DBInit(dbPath());
        QVERIFY(DbControl::connection().isOpen());
        DbControl::DBDeInit();
        QVERIFY(encryptedWith(readAll(dbPath()), AppSettings::defaultDatabaseKey().toUtf8()));
    }

    // Existing tables stay as they are (an older LOCALDATAFILEINFO is not altered); only a missing one is added.
    void missingTableIsAdded()
    {
        configure("[DATABASE]\nKey=Mv7#qL2@xZ9p\n");
        {
            // A separate connection keyed with the fixture key creates the old table; it closes at
            // the end of the block, before DBInit opens the same file.
            DbConnection db;
            db.open(dbPath());
            db.key(kFixtureKey);
            db.execDML(QStringLiteral("CREATE TABLE LOCALDATAFILEINFO (c_filename text, c_prono text)"));
            db.execDML(QStringLiteral("INSERT INTO LOCALDATAFILEINFO VALUES ('a.rcd', 'HR1')"));
        }
        DbControl::DBInit(dbPath());
        // DBInit leaves the two-column table as it is instead of adding the program's other
        // columns.
        QCOMPARE(columns(QStringLiteral("LOCALDATAFILEINFO")),
                 QStringLiteral("c_filename text,c_prono text").split(QLatin1Char(',')));
        QCOMPARE(columns(QStringLiteral("loginuser")).size(), 6);
        // The row written before DBInit is still there.
        QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")), 1);
    }

    void installedFileIsOnlyRead()
    {
        REQUIRE_FIXTURES();
        configure("[DATABASE]\nKey=Mv7#qL2@xZ9p\n");
        // fixture-B.db already holds both tables and three rows; the byte comparison afterwards
        // means opening and closing it must not write to the file at all.
        QVERIFY(copyFixture(QStringLiteral("fixture-B.db"), dbPath()));
        const QByteArray before = readAll(dbPath());
        DbControl::DBInit(dbPath());
        QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")), 3);
        DbControl::DBDeInit();
        QVERIFY(readAll(dbPath()) == before);
    }

    // Each row names a fixture to copy, or, when the fixture is empty, raw bytes to write instead.
    // All three rows expect the same SQLite not-a-database message.
    void refusedFile_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("other key") << "fixture-D.db" << QByteArray() << "SQLITE_NOTADB[26]: file is not a database";
        QTest::newRow("plain database") << "plain-A.db" << QByteArray() << "SQLITE_NOTADB[26]: file is not a database";
        // 26 bytes repeated 20 times: 520 bytes of plain text.
        QTest::newRow("text file") << QString() << QByteArray("not a database, just text\n").repeated(20)
                                   << "SQLITE_NOTADB[26]: file is not a database";
    }

    void refusedFile()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, fixture);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        configure("[DATABASE]\nKey=Mv7#qL2@xZ9p\n");
        QVERIFY(fixture.isEmpty() ? writeAll(dbPath(), content) : copyFixture(fixture, dbPath()));
        const QByteArray before = readAll(dbPath());
        DbControl::DBInit(dbPath());
        // A refused file leaves the connection closed and the reason in openError.
        QVERIFY(!DbControl::connection().isOpen());
        QCOMPARE(DbControl::openError(), message);
        // The unchanged bytes and the missing rollback journal together show that a refused open
        // neither wrote to the file nor started a transaction.
        QVERIFY(readAll(dbPath()) == before);
        QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-journal")));
        const QString log = QString::fromUtf8(readAll(programDir() + QStringLiteral("movira.log")));
        // The last logged line must end with the open-error text followed by SQLite's code 26; if
        // it does not, the whole log is printed.
        QVERIFY2(log.trimmed().endsWith(QStringLiteral("打开数据库错误:26")), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestDbControl)
#include "test_dbcontrol.moc"
