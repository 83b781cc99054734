/*
 * Checks that LibraryQuality fills the library panel's quality column from RecordingQualityTable
 * and from BackgroundAnalysis. Each test makes recordings in a temporary directory and stores
 * summaries, keyed by user and by file stamp, in a database opened there. LibraryQuality then
 * shows the records after the panel holds them, and the test reads back the column's text and
 * tooltip. A stored summary counts only for the same user and only while the file's stamp still
 * matches, and a recording queued for background analysis shows a waiting text until its verdict
 * arrives.
 */
#include "core/common/uitext.h"
#include "core/db/dbcontrol.h"
#include "core/quality/backgroundanalysis.h"
#include "core/quality/recordingqualitytable.h"
#include "support/analysisstandins.h"
#include "support/recordingfiles.h"
#include "ui/ecg/libraryquality.h"
#include "ui/ecg/recordinglibrarypanel.h"
#include "ui/kui/uiresources.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString User = QStringLiteral("1001");

// Reads the display text of the quality cell in the given row; qualityTip below reads its tooltip.
QString qualityText(const CRecordingLibraryPanel& panel, int row)
{
    return panel.list()->model()->index(row, CRecordingLibraryPanel::Quality).data().toString();
}

QString qualityTip(const CRecordingLibraryPanel& panel, int row)
{
    return panel.list()->model()->index(row, CRecordingLibraryPanel::Quality).data(Qt::ToolTipRole).toString();
}

} // namespace

// The library's quality column: what the local analysis stored for each listed recording, in the
// interface language, and the results of the background analysis as they arrive.
class TestLibraryQuality : public QObject
{
    Q_OBJECT

private:
    // Holds both the database and every recording file for the whole test case.
    QTemporaryDir m_dir;

    DataFileInformation record(int index)
    {
        DataFileInformation r = recordingIn(m_dir.path(), index);
        r.m_personName = QStringLiteral("受检者%1").arg(index);
        // Minutes are zero-padded to two digits, so index 5 gives 08:05:00.
        r.m_startTime = QStringLiteral("2024-05-01 08:%1:00").arg(index, 2, 10, QLatin1Char('0'));
        return r;
    }
    static void store(const DataFileInformation& record, const RecordingQuality& quality)
    {
        const RecordingKey key = RecordingKey::of(record, User);
        // The summary is tied to the file's stamp at the moment of storing, so rewriting the file
        // afterwards leaves it no longer matching.
        RecordingQualityTable::store(DbControl::connection(), key, *RecordingQualityTable::stampOf(key.path), quality);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DbControl::DBInit(m_dir.filePath(QStringLiteral("movira.db")));
        // The analysis' reasons are worded through the lookup the program installs at start.
        UiText::setLookup([](int id) { return UiResources::instance().text(id); });
    }
    // Reloaded before each test because the data-driven test switches the interface language.
    void init() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }
    void cleanupTestCase()
    {
        UiText::setLookup({});
        DbControl::DBDeInit();
    }

    void storedSummariesInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("good");
        QTest::newRow("zh-CN") << "0"
                               << "良好 95%";
        QTest::newRow("en") << "1"
                            << "Good 95%";
        QTest::newRow("zh-TW") << "2"
                               << "良好 95%";
    }
    void storedSummariesInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, good);
        UiResources::instance().load(language, QStringLiteral("zh_CN"));
        // Each language gets its own recordings, 10-13, 20-23 and 30-33, because all rows share
        // one database and would otherwise find summaries stored by an earlier row.
        const int base = 10 * (language.toInt() + 1);
        const QList<DataFileInformation> records{record(base), record(base + 1), record(base + 2), record(base + 3)};
        store(records.at(0), judged(EcgQualityVerdict::Good, 95));
        store(records.at(1), unusable(EcgAnalysisError::Kind::NoSignal, records.at(1).m_localPath));
        store(records.at(3), judged(EcgQualityVerdict::Poor, 20));
        // Replaced after it was analysed: its summary no longer describes it.
        RecordingFiles::write(records.at(3).m_localPath, RecordingFiles::recording(4000, 99));

        CRecordingLibraryPanel panel;
        LibraryQuality quality(panel, nullptr);
        panel.setRecords(records);
        quality.show(records, User);
        QCOMPARE(qualityText(panel, 0), good);
        QVERIFY(qualityTip(panel, 0).isEmpty());
        // An unusable recording has no summary text; instead, its tooltip starts with resource
        // text 4715 and ends with the analysis error's own wording.
        QCOMPARE(qualityText(panel, 1), QString());
        const QString tip = qualityTip(panel, 1);
        const QString reason =
            EcgAnalysisError{EcgAnalysisError::Kind::NoSignal, records.at(1).m_localPath, QString()}.text();
        QVERIFY2(tip.startsWith(UiResources::instance().text(4715)) && tip.endsWith(reason), qPrintable(tip));
        // Record 2 was never analysed, and record 3's stamp no longer matches what was stored.
        QCOMPARE(qualityText(panel, 2), QString());
        QCOMPARE(qualityText(panel, 3), QString());
        // Another user's library holds none of these summaries.
        quality.show(records, QStringLiteral("1002"));
        QCOMPARE(qualityText(panel, 0), QString());
    }

    // A recording the background analysis works on says so, and its verdict replaces that when the
    // result arrives; recordings nobody asked about are not handed to the analysis by the library.
    void resultsArriveWhileShown()
    {
        const QList<DataFileInformation> records{record(50), record(51), record(52)};
        store(records.at(2), judged(EcgQualityVerdict::Fair, 70));
        HeldAnalysis analysis;
        BackgroundAnalysis background(DbControl::connection(), analysis.function());
        CRecordingLibraryPanel panel;
        LibraryQuality quality(panel, nullptr);
        quality.setAnalysis(&background);
        // Only record 0 is queued, and before the panel shows anything, so show finds it pending.
        background.analyseImported({RecordingKey::of(records.at(0), User)});
        panel.setRecords(records);
        quality.show(records, User);
        QCOMPARE(qualityText(panel, 0), UiResources::instance().text(4714));
        QCOMPARE(qualityText(panel, 1), QString());
        // show does not queue records that lack a summary.
        QVERIFY(!background.isPending(RecordingKey::of(records.at(1), User)));
        QCOMPARE(qualityText(panel, 2), QStringLiteral("一般 70%"));

        analysis.release();
        // The result arrives asynchronously, so the check retries until the held analysis' verdict
        // reaches the column.
        QTRY_COMPARE(qualityText(panel, 0), QStringLiteral("差 38%"));
        // Waiting until idle ensures that no later result can still change the other rows.
        background.waitUntilIdle();
        QCOMPARE(qualityText(panel, 1), QString());
        QCOMPARE(qualityText(panel, 2), QStringLiteral("一般 70%"));
    }
};

QTEST_MAIN(TestLibraryQuality)
#include "test_libraryquality.moc"
