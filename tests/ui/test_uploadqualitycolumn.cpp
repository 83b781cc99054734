#include "core/common/uitext.h"
#include "core/db/dbcontrol.h"
#include "core/quality/backgroundanalysis.h"
#include "core/quality/recordingqualitytable.h"
#include "support/analysisstandins.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/uploadqualitycolumn.h"

#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// User number that RecordingKey::of pairs with each record, so a pending request is looked up by
// record and user together.
const QString User = QStringLiteral("1001");
constexpr int Column = CListUpLoadDataCtrl::kQualityColumn;

} // namespace

// The upload list's quality column: the verdict word and usable percentage in the interface language,
// "analysing" while the background analysis works on a row, the reason as tooltip for a file that
// cannot be analysed, and the warning the upload information dialog shows for a poor recording.
class TestUploadQualityColumn : public QObject
{
    Q_OBJECT

private:
    // Holds the database and every recording built by record(); it lives for the whole test case.
    QTemporaryDir m_dir;

    // Each test asks for its own indices (1–4, 5, 6–8 and 10–15), so no two tests share a
    // recording.
    DataFileInformation record(int index) { return recordingIn(m_dir.path(), index); }
    // Text with this id in the language UiResources has loaded at the moment of the call.
    static QString text(int id) { return UiResources::instance().text(id); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The database must be open before any test hands DbControl::connection() to a
        // BackgroundAnalysis.
        DbControl::DBInit(m_dir.filePath(QStringLiteral("movira.db")));
    }
    void init()
    {
        // Reloaded before every test because the language rows of cellsInTheInterfaceLanguage
        // leave another language loaded.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
        // What the program's module installs: core's texts in the interface language.
        UiText::setLookup([](int id) { return UiResources::instance().text(id); });
    }
    void cleanupTestCase()
    {
        // Removes the lookup that init installed before the database is closed.
        UiText::setLookup({});
        DbControl::DBDeInit();
    }

    // Each row gives the language code for load() and the texts expected in that language;
    // tooShort still holds %1, which the test fills with the recording's path.
    void cellsInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("poor");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("tooShort"); // %1 the path
        QTest::newRow("zh-CN") << "0"
                               << "信号质量"
                               << "良好 95%"
                               << "差 38%"
                               << "分析中…"
                               << "数据文件太短，无法分析，%1";
        QTest::newRow("en") << "1"
                            << "Signal quality"
                            << "Good 95%"
                            << "Poor 38%"
                            << "Analysing…"
                            << "%1 is too short to be analysed.";
        QTest::newRow("zh-TW") << "2"
                               << "訊號品質"
                               << "良好 95%"
                               << "差 38%"
                               << "分析中…"
                               << "資料檔案太短，無法分析，%1";
    }
    void cellsInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, good);
        QFETCH(QString, poor);
        QFETCH(QString, pending);
        QFETCH(QString, tooShort);
        UiResources::instance().load(language, QStringLiteral("zh_CN"));
        CListUpLoadDataCtrl list;
        list.insertDefaultColumns();
        QCOMPARE(list.model()->headerData(Column, Qt::Horizontal).toString(), title);
        QList<UploadListRow> rows(4);
        list.setRows(&rows);
        HeldAnalysis analysis;
        // HeldAnalysis keeps its result back until release(), so the row sent to it stays pending
        // through the first checks.
        BackgroundAnalysis background(DbControl::connection(), analysis.function());
        UploadQualityColumn column(list, nullptr);
        column.setAnalysis(&background);
        const QList<DataFileInformation> records{record(1), record(2), record(3), record(4)};
        // One entry per record: Good 95 and Poor 38 are shown as they are, std::nullopt is
        // requested from the background analysis, and the TooShort reason carries the path of the
        // fourth record.
        column.showPage(records,
                        {judged(EcgQualityVerdict::Good, 95), judged(EcgQualityVerdict::Poor, 38), std::nullopt,
                         unusable(EcgAnalysisError::Kind::TooShort, records.at(3).m_localPath)},
                        User);
        list.setItemCount(4);
        QCOMPARE(list.cellText(0, Column), good);
        QCOMPARE(list.cellText(1, Column), poor);
        QCOMPARE(list.cellText(2, Column), pending);
        QVERIFY(background.isPending(RecordingKey::of(records.at(2), User)));
        // A row that cannot be analysed shows no text; its reason goes to the tooltip as text
        // 4715, a newline, and the TooShort message with the path.
        QCOMPARE(list.cellText(3, Column), QString());
        const QString tip = list.model()->index(3, Column).data(Qt::ToolTipRole).toString();
        QCOMPARE(tip, text(4715) + QLatin1Char('\n') + tooShort.arg(records.at(3).m_localPath));
        // Only the quality cell of the unusable row has a tooltip; a judged row and the other
        // columns of the same row have none.
        QVERIFY(list.model()->index(0, Column).data(Qt::ToolTipRole).isNull());
        QVERIFY(list.model()->index(3, 0).data(Qt::ToolTipRole).isNull());

        // The analysis' result reaches its row on the GUI thread; the others keep theirs.
        analysis.release();
        // QTRY_COMPARE keeps the event loop running until the released result reaches row 2, where
        // it reads as the Poor 38 % text of this language.
        QTRY_COMPARE(list.cellText(2, Column), poor);
        QCOMPARE(list.cellText(0, Column), good);
        // After delivery the column keeps the result, so qualityOf answers for this record.
        QVERIFY(column.qualityOf(records.at(2)).has_value());
    }

    // Without a background analysis nothing claims to be analysed.
    void withoutAnalysisNothingIsPending()
    {
        // No setAnalysis call here, so the std::nullopt row cannot turn into a pending request.
        CListUpLoadDataCtrl list;
        list.insertDefaultColumns();
        QList<UploadListRow> rows(1);
        list.setRows(&rows);
        UploadQualityColumn column(list, nullptr);
        column.showPage({record(5)}, {std::nullopt}, User);
        QCOMPARE(column.cells().at(0).state, UploadQualityCell::State::None);
        QCOMPARE(list.cellText(0, Column), QString());
    }

    // A page shown after a reset (another user, a new search) drops the previous page's requests.
    void newPageReplacesTheRequests()
    {
        // The list is given no columns and no rows; the test only checks the column's requests and
        // cells.
        CListUpLoadDataCtrl list;
        HeldAnalysis analysis;
        BackgroundAnalysis background(DbControl::connection(), analysis.function());
        UploadQualityColumn column(list, nullptr);
        column.setAnalysis(&background);
        const QList<DataFileInformation> first{record(6), record(7), record(8)};
        column.showPage(first, {std::nullopt, std::nullopt, std::nullopt}, User);
        QVERIFY(background.isPending(RecordingKey::of(first.at(2), User)));
        // clear() withdraws the pending request from the background analysis and empties the
        // cells.
        column.clear();
        QVERIFY(!background.isPending(RecordingKey::of(first.at(2), User)));
        QVERIFY(column.cells().isEmpty());
        // Released so the held analysis is not left waiting when the test ends; no cell remains
        // for its result.
        analysis.release();
    }

    // selected holds indices into the six records built below, textId 0 means an empty warning is
    // expected, and percent is what replaces %s in the expected text.
    void uploadWarning_data()
    {
        QTest::addColumn<QList<int>>("selected"); // rows of the page below
        QTest::addColumn<int>("textId");          // 0: no warning
        QTest::addColumn<QString>("percent");
        // Rows: 0 poor 38 %, 1 fair, 2 good, 3 not analysed yet, 4 poor 12 %, 5 cannot be analysed.
        QTest::newRow("poor") << QList<int>{0} << 4716 << "38";
        QTest::newRow("fair") << QList<int>{1} << 0 << QString();
        QTest::newRow("good") << QList<int>{2} << 0 << QString();
        QTest::newRow("not analysed yet") << QList<int>{3} << 0 << QString();
        QTest::newRow("cannot be analysed") << QList<int>{5} << 0 << QString();
        // With several rows selected, text 4717 names the lowest poor percentage: row 4's 12 wins
        // over row 0's 38, and the fair row adds nothing.
        QTest::newRow("several, the poorest named") << QList<int>{1, 0, 4} << 4717 << "12";
        // Fair, good and not-yet-analysed rows never warn, alone or together.
        QTest::newRow("several, none poor") << QList<int>{1, 2, 3} << 0 << QString();
    }
    void uploadWarning()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, textId);
        QFETCH(QString, percent);
        CListUpLoadDataCtrl list;
        UploadQualityColumn column(list, nullptr);
        QList<DataFileInformation> records;
        for (int i = 0; i < 6; ++i)
            records.append(record(10 + i));
        // No background analysis is attached, so row 3 simply stays not analysed.
        column.showPage(records,
                        {judged(EcgQualityVerdict::Poor, 38), judged(EcgQualityVerdict::Fair, 75),
                         judged(EcgQualityVerdict::Good, 99), std::nullopt, judged(EcgQualityVerdict::Poor, 12),
                         unusable(EcgAnalysisError::Kind::NoSignal, QStringLiteral("/data/x.rcd"))},
                        User);
        QList<DataFileInformation> chosen;
        for (int row : selected)
            chosen.append(records.at(row));
        const QString warning = column.uploadWarning(chosen);
        if (textId == 0) {
            QCOMPARE(warning, QString());
            return;
        }
        // These resource texts use a %s placeholder rather than the %1 of the tooltip texts, so
        // the expected warning is built with replace().
        QCOMPARE(warning, text(textId).replace(QStringLiteral("%s"), percent));
        // Also requires a % sign straight after the number, which the resource text itself must
        // supply.
        QVERIFY2(warning.contains(percent + QLatin1Char('%')), qPrintable(warning));
    }
};

QTEST_MAIN(TestUploadQualityColumn)
#include "test_uploadqualitycolumn.moc"
