/*
 * Tests the queue table against a real database file in a temporary folder. initTestCase points
 * the program at that folder and loads its settings. Each test opens the file with DBInit and
 * calls ensure before it calls put, find, setOutcome, remove or entries. cleanup closes the
 * connection and deletes the file, so every test begins without a database. Entries come from one
 * helper whose values stress storage: a size past 32 bits, non-Latin text, and quotes with a
 * semicolon. Lists are compared by file name only, so what is checked is the order that entries
 * returns.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/transferqueuetable.h"
#include "core/db/dbcontrol.h"
#include "support/dbtestfiles.h"
#include "support/testpaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace DbTestFiles;

// The transfer queue kept in the local database: added to databases of older versions without
// touching their tables, and read back in the order the entries were queued.
class TestTransferQueueTable : public QObject
{
    Q_OBJECT

private:
    // Serves as the program directory for the whole run and holds both the settings file and the
    // database file.
    QTemporaryDir m_dir;

    QString dbPath() const { return m_dir.filePath(QStringLiteral("movira.db")); }

    static QStringList columns(const QString& table)
    {
        QStringList described;
        DbQuery query = DbControl::connection().execQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (; !query.eof(); query.nextRow()) {
            described << query.getStringField(1);
        }
        return described;
    }

    // Two calls with the same file name, direction and user describe the same queue entry. The
    // tests below use this to give find, setOutcome and remove their key, while the other fields
    // are fixed values.
    static QueuedTransfer entry(const QString& fileName, TransferDirection direction = TransferDirection::Upload,
                                const QString& user = QStringLiteral("3001"))
    {
        QueuedTransfer queued;
        queued.direction = direction;
        queued.userNumber = user;
        queued.record.m_fileName = fileName;
        queued.record.m_deviceNumber = QStringLiteral("HR1");
        queued.record.m_size = 3'000'000'000LL; // past 32 bits: a day's recording at a high rate
        queued.record.m_startTime = QStringLiteral("2024-06-01 08:00:00");
        queued.record.m_duration = 86400;
        queued.record.m_localPath = QStringLiteral("/data/3001/HR1/") + fileName;
        queued.record.m_personName = QStringLiteral("吴九");
        queued.subject.name = QStringLiteral("吴九");
        queued.subject.idCard = QStringLiteral("110101199001011234");
        // Quotes and a semicolon would break or alter a statement built from text, so reading this
        // back unchanged shows it was stored as a value.
        queued.subject.remarks = QStringLiteral("it's \"quoted\"; DROP TABLE x");
        return queued;
    }

    // Keeps the given order, so one comparison checks both membership and order.
    static QStringList names(const QList<QueuedTransfer>& entries)
    {
        QStringList list;
        for (const QueuedTransfer& queued : entries) {
            list << queued.record.m_fileName;
        }
        return list;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgramPaths::instance().setProgramDir(m_dir.path() + QLatin1Char('/'));
        // Read must load this file before any test opens the database.
        QVERIFY(writeAll(m_dir.filePath(QStringLiteral("MOVIRA.ini")), "[DATABASE]\nKey=Mv7#qL2@xZ9p\n"));
        AppSettings::instance().Read();
    }

    // Runs after every test, failed ones included; without it the next test would find the
    // previous file and its rows.
    void cleanup()
    {
        DbControl::DBDeInit();
        QFile::remove(dbPath());
    }

    // A database an older version made: its tables keep their columns and rows, the queue table comes
    // beside them, and the file opens again afterwards with the queue as it was left.
    void olderDatabaseGainsTheTable()
    {
        REQUIRE_FIXTURES();
        QVERIFY(copyFixture(QStringLiteral("fixture-B.db"), dbPath()));
        DbControl::DBInit(dbPath());
        QVERIFY(DbControl::connection().isOpen());
        const QStringList catalogueColumns = columns(QStringLiteral("LOCALDATAFILEINFO"));
        const QStringList loginColumns = columns(QStringLiteral("loginuser"));
        // The fixture has no queue table yet, so ensure has to create it.
        QVERIFY(!DbControl::connection().tableExists(QStringLiteral("TRANSFERQUEUE")));

        QVERIFY(TransferQueueTable::ensure());
        QVERIFY(TransferQueueTable::put(entry(QStringLiteral("a.rcd"))));
        QCOMPARE(columns(QStringLiteral("LOCALDATAFILEINFO")), catalogueColumns);
        QCOMPARE(columns(QStringLiteral("loginuser")), loginColumns);
        // The fixture's three catalogue rows survive both the new table and the first entry.
        QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")), 3);
        DbControl::DBDeInit();

        // Reopening the file and calling ensure on a table that already exists must succeed and
        // leave the stored entry in place.
        DbControl::DBInit(dbPath());
        QVERIFY(DbControl::connection().isOpen());
        QVERIFY(TransferQueueTable::ensure());
        QCOMPARE(names(TransferQueueTable::entries(QStringLiteral("3001"), TransferDirection::Upload)),
                 QStringList{QStringLiteral("a.rcd")});
        QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")), 3);
    }

    // Every field comes back as it went in, the texts as values (never statement text).
    void entryRoundTrips()
    {
        DbControl::DBInit(dbPath());
        QVERIFY(TransferQueueTable::ensure());
        const QueuedTransfer stored = entry(QStringLiteral("b.rcd"));
        QVERIFY(TransferQueueTable::put(stored));
        // Looks the row up by the entry's key; it yields an empty optional when no row matches.
        const std::optional<QueuedTransfer> read = TransferQueueTable::find(stored);
        QVERIFY(read);
        // The size is past 32 bits, so this shows it was not truncated.
        QCOMPARE(read->record.m_size, stored.record.m_size);
        QCOMPARE(read->record.m_startTime, stored.record.m_startTime);
        QCOMPARE(read->record.m_duration, stored.record.m_duration);
        QCOMPARE(read->record.m_localPath, stored.record.m_localPath);
        QCOMPARE(read->record.m_personName, stored.record.m_personName);
        QCOMPARE(read->subject.idCard, stored.subject.idCard);
        QCOMPARE(read->subject.remarks, stored.subject.remarks);
        // A newly queued entry starts out not refused.
        QVERIFY(!read->refused);
    }

    // Oldest first; queueing again keeps the turn and clears a refusal; users and directions apart.
    void orderRefusalAndSeparation()
    {
        DbControl::DBInit(dbPath());
        QVERIFY(TransferQueueTable::ensure());
        // Queued in this order, so oldest-first reading must return 1, 2, 3.
        for (const char* name : {"1.rcd", "2.rcd", "3.rcd"}) {
            QVERIFY(TransferQueueTable::put(entry(QString::fromLatin1(name))));
        }
        // Same file and user, but as a download, so this is a separate entry and not a requeue of
        // the upload.
        QVERIFY(TransferQueueTable::put(entry(QStringLiteral("1.rcd"), TransferDirection::Download)));
        QVERIFY(TransferQueueTable::put(entry(QStringLiteral("9.rcd"), TransferDirection::Upload, QStringLiteral("4002"))));

        // Marks the entry refused and stores the given reason, as the find below checks.
        QVERIFY(TransferQueueTable::setOutcome(entry(QStringLiteral("2.rcd")), true, QStringLiteral("refused")));
        std::optional<QueuedTransfer> second = TransferQueueTable::find(entry(QStringLiteral("2.rcd")));
        QVERIFY(second && second->refused);
        QCOMPARE(second->reason, QStringLiteral("refused"));

        QueuedTransfer again = entry(QStringLiteral("2.rcd"));
        again.subject.name = QStringLiteral("郑十");
        // Queueing the same key again updates the stored fields and clears both the refusal and
        // its reason. The listing below shows the entry also keeps its place between 1 and 3.
        QVERIFY(TransferQueueTable::put(again));
        second = TransferQueueTable::find(again);
        QVERIFY(second && !second->refused && second->reason.isEmpty());
        QCOMPARE(second->subject.name, QStringLiteral("郑十"));

        QCOMPARE(names(TransferQueueTable::entries(QStringLiteral("3001"), TransferDirection::Upload)),
                 (QStringList{QStringLiteral("1.rcd"), QStringLiteral("2.rcd"), QStringLiteral("3.rcd")}));
        QCOMPARE(names(TransferQueueTable::entries(QStringLiteral("3001"), TransferDirection::Download)),
                 QStringList{QStringLiteral("1.rcd")});
        // Removes only user 3001's upload of 1.rcd; the download with the same file name has a
        // different key.
        QVERIFY(TransferQueueTable::remove(entry(QStringLiteral("1.rcd"))));
        QCOMPARE(names(TransferQueueTable::entries(QStringLiteral("3001"), TransferDirection::Upload)),
                 (QStringList{QStringLiteral("2.rcd"), QStringLiteral("3.rcd")}));
        // The other user's queue is untouched by all of the above.
        QCOMPARE(names(TransferQueueTable::entries(QStringLiteral("4002"), TransferDirection::Upload)),
                 QStringList{QStringLiteral("9.rcd")});
    }

    // Without an open database nothing is queued and nothing is read, and nothing throws.
    void closedDatabaseFailsQuietly()
    {
        // No database is opened here, and the previous test's cleanup closed the last one. So put
        // returns false, entries gives an empty list and find an empty optional.
        QVERIFY(!TransferQueueTable::put(entry(QStringLiteral("c.rcd"))));
        QVERIFY(TransferQueueTable::entries(QStringLiteral("3001"), TransferDirection::Upload).isEmpty());
        QVERIFY(!TransferQueueTable::find(entry(QStringLiteral("c.rcd"))));
    }
};

// Runs the slots in declaration order under a QCoreApplication, with cleanup after each.
QTEST_GUILESS_MAIN(TestTransferQueueTable)
#include "test_transferqueuetable.moc"
