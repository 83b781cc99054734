/*
 * Checks how AppSettings reads MOVIRA.ini from the program directory kept by ProgramPaths, what it
 * writes back to that file, and how its numeric values are parsed leniently. Before each test,
 * init deletes the file and points ProgramPaths at the temporary directory, so every test starts
 * without an ini unless it writes one. Each test then calls Read on the shared AppSettings
 * instance and compares the file byte for byte or reads values back through its getters.
 */
#include "core/common/appsettings.h"
#include "core/common/lenientint.h"
#include "core/common/programpaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAppSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString iniPath() const { return m_dir.filePath(QStringLiteral("MOVIRA.ini")); }

    void writeIni(const QByteArray& content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray readIni()
    {
        QFile file(iniPath());
        // A failed open is ignored here and gives empty bytes, so a missing file shows up as a
        // mismatch in QCOMPARE.
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(iniPath());
        ProgramPaths::instance().setProgramDir(m_dir.path());
    }

    void missingFileIsCreatedWithLanguageOnly()
    {
        QVERIFY(AppSettings::instance().Read());
        QCOMPARE(readIni(), QByteArray("[DEFAULT]\nLANGUAGE=0\n"));
        QCOMPARE(AppSettings::instance().language(), QStringLiteral("0"));
        QCOMPARE(AppSettings::instance().url(), QString());
        // When the ini names no data root, dataRoot falls back to the program directory with a
        // trailing slash.
        QCOMPARE(AppSettings::instance().dataRoot(), m_dir.path() + QLatin1Char('/'));
        QCOMPARE(ProgramPaths::instance().configFile(), iniPath());
    }

    void emptyLanguageIsWrittenBack()
    {
        // Only the empty LANGUAGE value is replaced, by 0. The other sections and keys are written
        // back unchanged and in the same order.
        writeIni("[DEFAULT]\nLANGUAGE=\n[SERVER]\nurl=svc.example\napiport=8080\nAutoHeBin=1\n");
        AppSettings::instance().Read();
        QCOMPARE(readIni(),
                 QByteArray("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=svc.example\napiport=8080\nAutoHeBin=1\n"));
        QCOMPARE(AppSettings::instance().url(), QStringLiteral("svc.example"));
        QCOMPARE(AppSettings::instance().apiPort(), QStringLiteral("8080"));
        QCOMPARE(AppSettings::instance().autoHeBin(), QStringLiteral("1"));
    }

    void presentLanguageIsKept()
    {
        writeIni("[DEFAULT]\nLANGUAGE=7\n");
        AppSettings::instance().Read();
        QCOMPARE(AppSettings::instance().language(), QStringLiteral("7"));
        QCOMPARE(readIni(), QByteArray("[DEFAULT]\nLANGUAGE=7\n"));
    }

    void autoUpload_data()
    {
        QTest::addColumn<QByteArray>("minutes");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("qualifies");
        // A recording qualifies only when its length in whole minutes is greater than the
        // threshold. With the default of 60, 3660 s is 61 minutes and qualifies, while 3659 s is
        // still 60 minutes and does not. Empty, non-numeric, zero and negative values all mean 60.
        // "5min" reads as 5, so 360 s qualifies. Oversized values are capped at a week, 10080
        // minutes, so 10081 minutes qualifies.
        QTest::newRow("61 min with default 60") << QByteArray("") << qint64(61 * 60) << true;
        QTest::newRow("60 min 59 s with default 60") << QByteArray("") << qint64(60 * 60 + 59) << false;
        QTest::newRow("abc means 60") << QByteArray("abc") << qint64(61 * 60) << true;
        QTest::newRow("0 means 60") << QByteArray("0") << qint64(60 * 60 + 59) << false;
        QTest::newRow("10 minutes") << QByteArray("10") << qint64(11 * 60) << true;
        QTest::newRow("10 minutes, exactly 10") << QByteArray("10") << qint64(10 * 60 + 59) << false;
        QTest::newRow("leading digits") << QByteArray("5min") << qint64(6 * 60) << true;
        // A threshold means minutes of one recording, which runs for a week at most.
        QTest::newRow("beyond any int: a week") << QByteArray("99999999999999999999") << qint64(10081 * 60) << true;
        QTest::newRow("beyond a week: a week") << QByteArray("20000") << qint64(10081 * 60) << true;
        QTest::newRow("negative means 60") << QByteArray("-5") << qint64(60 * 60 + 59) << false;
    }

    void autoUpload()
    {
        QFETCH(QByteArray, minutes);
        QFETCH(qint64, seconds);
        QFETCH(bool, qualifies);
        writeIni("[SERVER]\nAutoUpMinTinute=" + minutes + "\n");
        AppSettings::instance().Read();
        QCOMPARE(AppSettings::instance().qualifiesForAutoUpload(seconds), qualifies);
    }

    void lenientToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("digits") << "8080" << 8080;
        // Leading blanks and a sign are taken, and parsing stops at the first non-digit, so "
        // -12x" gives -12. Eleven digits exceed int and clamp to 2147483647.
        QTest::newRow("blanks and sign") << "  -12x" << -12;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("overflow saturates") << "99999999999" << 2147483647;
    }

    void lenientToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(LenientToInt(text), value);
    }

    void databaseKeyDefaultsAndIsConfigurable()
    {
        // With no ini written in this test, databaseKey returns the built-in default as 12 UTF-8
        // bytes. After the ini gains a [database] key, the next call returns that key without Read
        // being called again, so the value comes from the file at the time of the call.
        QCOMPARE(AppSettings::databaseKey(), AppSettings::defaultDatabaseKey().toUtf8());
        QCOMPARE(AppSettings::databaseKey().size(), 12);
        writeIni("[database]\nkey=Mv7#qL2@xZ9p\n");
        QCOMPARE(AppSettings::databaseKey(), QByteArray("Mv7#qL2@xZ9p"));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_appsettings.moc"
