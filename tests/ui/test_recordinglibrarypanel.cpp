#include "ui/ecg/recordinglibrarypanel.h"
#include "ui/kui/uiresources.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// Rows as long as the library meets them: a long name, a recording of more than a day, every upload
// state word and the longest quality words.
QList<DataFileInformation> rows()
{
    QList<DataFileInformation> records;
    for (int i = 0; i < 6; ++i) {
        DataFileInformation record;
        record.m_personName =
            i == 0 ? QStringLiteral("Maximilian Alexander Montgomery-Smythe") : QStringLiteral("陈梅");
        record.m_startTime = QStringLiteral("2026-06-1%1 08:30:00").arg(i);
        record.m_duration = i == 1 ? 90061 : 86399;
        record.m_status = i % 3 == 0 ? 2 : i % 3 == 1 ? 0 : 5;
        record.m_localPath = QStringLiteral("/store/2026061%1.rcd").arg(i);
        records.append(record);
    }
    return records;
}

// Nothing of a shown column is cut, and the columns fill no more than the list's width.
void verifyNothingCut(const CRecordingLibraryPanel& panel)
{
    const QTableView& list = *panel.list();
    const QAbstractItemView& cells = list;
    int total = 0;
    for (int column = 0; column < CRecordingLibraryPanel::ColumnCount; ++column) {
        if (list.isColumnHidden(column)) {
            continue;
        }
        const int width = list.columnWidth(column);
        total += width;
        if (column != CRecordingLibraryPanel::Subject) {
            QVERIFY2(width >= cells.sizeHintForColumn(column), qPrintable(QString::number(column)));
            QVERIFY2(width >= list.horizontalHeader()->sectionSizeHint(column), qPrintable(QString::number(column)));
        }
    }
    QVERIFY2(total <= list.viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(total).arg(list.viewport()->width())));
    QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
}

} // namespace

// The library's columns at the widths the panel is given: all of them where there is room, the name
// cut short and then the least needed columns folded away where there is not; never a column cut.
class TestRecordingLibraryPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnsFitTheWidth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("uploadShown");
        QTest::addColumn<bool>("durationShown");
        for (const auto& [name, language] : {std::pair{"zh-CN", "0"}, {"en", "1"}, {"zh-TW", "2"}}) {
            QTest::addRow("%s wide", name) << language << 900 << true << true;
            QTest::addRow("%s narrow", name) << language << 300 << false << false;
        }
    }
    void columnsFitTheWidth()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(bool, uploadShown);
        QFETCH(bool, durationShown);
        UiResources::instance().load(language, QStringLiteral("zh_CN"));
        CRecordingLibraryPanel panel;
        panel.resize(width, 400);
        panel.show();
        panel.setRecords(rows());
        UploadQualityCell analysing;
        analysing.state = UploadQualityCell::State::Pending;
        panel.setQuality(QStringLiteral("/store/20260610.rcd"), analysing);
        QTest::qWait(0);
        QApplication::processEvents();
        verifyNothingCut(panel);
        QCOMPARE(!panel.list()->isColumnHidden(CRecordingLibraryPanel::Upload), uploadShown);
        QCOMPARE(!panel.list()->isColumnHidden(CRecordingLibraryPanel::Duration), durationShown);
        QVERIFY(!panel.list()->isColumnHidden(CRecordingLibraryPanel::Start));
        QVERIFY(!panel.list()->isColumnHidden(CRecordingLibraryPanel::Quality));
        // A folded column's words are still in the name's tooltip.
        const QString tip =
            panel.list()->model()->index(1, CRecordingLibraryPanel::Subject).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(UiResources::instance().text(3016)) && tip.contains(QStringLiteral("01:01:01")),
                 qPrintable(tip));
        QVERIFY2(tip.contains(panel.list()->model()->index(1, CRecordingLibraryPanel::Upload).data().toString()),
                 qPrintable(tip));

        // Widened again, the folded columns come back.
        panel.resize(900, 400);
        QTRY_VERIFY(!panel.list()->isColumnHidden(CRecordingLibraryPanel::Upload));
        QVERIFY(!panel.list()->isColumnHidden(CRecordingLibraryPanel::Duration));
        verifyNothingCut(panel);
    }
};

QTEST_MAIN(TestRecordingLibraryPanel)
#include "test_recordinglibrarypanel.moc"
