/*
 * Tests the virtual list controls for the upload, download and expert-report pages. It covers the
 * text each cell gives for a row, the column titles and widths, the row height and visible row
 * count, and the colours rows are painted in. Each list reads its rows through a pointer passed to
 * setRows, so the row list must outlive the control, and every test declares its rows before the
 * list. insertDefaultColumns sets up the columns and setItemCount decides how many rows the view
 * shows. cellText reads the row data directly and is bounded by the rows held, not by the item
 * count.
 */
#include "support/interfacelanguages.h"
#include "ui/ctrl/listdownloaddatactrl.h"
#include "ui/ctrl/listexpertreportctrl.h"
#include "ui/ctrl/listheaderctrlex.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/kui/uiresources.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestLists : public QObject
{
    Q_OBJECT

private:
    // Builds five rows whose status code and file-name suffix both equal their index, 0 to 4.
    static QList<UploadListRow> uploadRows()
    {
        QList<UploadListRow> rows;
        for (int i = 0; i < 5; ++i)
            rows.append({QStringLiteral("20260614080000%1.rcd").arg(i),
                         QStringLiteral("%1.00 MB").arg(i + 1),
                         QStringLiteral("2026-06-14 08:00:0%1").arg(i),
                         QStringLiteral("24:00:00"),
                         i,
                         QStringLiteral("张三"),
                         {}});
        return rows;
    }

private Q_SLOTS:
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    void uploadCells_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("file name") << 0 << 0 << QStringLiteral("a.rcd");
        QTest::newRow("size") << 0 << 1 << QStringLiteral("1.00 MB");
        // Column 4 turns the status code into a word: codes 0, 2 and 5 have one, while 6 and codes
        // outside the known set give an empty cell.
        QTest::newRow("not uploaded") << 0 << 4 << QStringLiteral("未上传");
        QTest::newRow("uploaded") << 2 << 4 << QStringLiteral("已上传");
        QTest::newRow("downloaded") << 5 << 4 << QStringLiteral("已下载");
        QTest::newRow("code 6 has no text") << 6 << 4 << QString();
        QTest::newRow("unknown code") << 99 << 4 << QString();
        // Column 5 holds the person's name.
        QTest::newRow("name") << 0 << 5 << QStringLiteral("李四");
        // A column beyond the list gives empty text.
        QTest::newRow("no such column") << 0 << 9 << QString();
    }
    void uploadCells()
    {
        QFETCH(int, status);
        QFETCH(int, column);
        QFETCH(QString, text);
        const QList<UploadListRow> rows{{QStringLiteral("a.rcd"),
                                         QStringLiteral("1.00 MB"),
                                         QStringLiteral("2026-06-14 08:00:00"),
                                         QStringLiteral("01:00:00"),
                                         status,
                                         QStringLiteral("李四"),
                                         {}}};
        CListUpLoadDataCtrl list;
        list.insertDefaultColumns();
        list.setRows(&rows);
        list.setItemCount(1);
        QCOMPARE(list.cellText(0, column), text);
        // The model's display data matches cellText for the first six columns; column 9 lies
        // outside the model, so its index is invalid and gives no data.
        QCOMPARE(list.model()->index(0, column).data().toString(), column < 6 ? text : QString());
    }

    void rowsThePageDoesNotHoldAreEmpty()
    {
        const QList<UploadListRow> rows = uploadRows();
        CListUpLoadDataCtrl list;
        list.insertDefaultColumns();
        // With no rows set yet, every cell is empty.
        QCOMPARE(list.cellText(0, 0), QString());
        list.setRows(&rows);
        // The item count may exceed the rows held: rows 5 and 6 are counted but empty, and so is a
        // negative row.
        list.setItemCount(7);
        QCOMPARE(list.cellText(4, 0), QStringLiteral("202606140800004.rcd"));
        QCOMPARE(list.cellText(5, 0), QString());
        QCOMPARE(list.cellText(-1, 0), QString());
    }

    void columns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("upload") << 0
                                << QStringList{QStringLiteral("数据文件名"),       QStringLiteral("文件大小"),
                                               QStringLiteral("数据采集开始时间"), QStringLiteral("数据采集持续时间"),
                                               QStringLiteral("数据上传状态"),     QStringLiteral("姓名"),
                                               QStringLiteral("信号质量")}
                                << QList<int>{170, 100, 155, 120, 100, 120, 120};
        QTest::newRow("download") << 1
                                  << QStringList{QStringLiteral("数据文件名"),       QStringLiteral("文件大小"),
                                                 QStringLiteral("数据采集开始时间"), QStringLiteral("数据采集持续时间"),
                                                 QStringLiteral("数据上传时间"),     QStringLiteral("姓名"),
                                                 QStringLiteral("下载状态")}
                                  << QList<int>{160, 85, 140, 110, 140, 85, 165};
        QTest::newRow("report") << 2
                                << QStringList{QStringLiteral("状态"),
                                               QStringLiteral("数据文件名"),
                                               QStringLiteral("数据采集开始时间"),
                                               QStringLiteral("数据采集持续时间"),
                                               QStringLiteral("数据上传时间"),
                                               QStringLiteral("发布时间"),
                                               QStringLiteral("姓名")}
                                // The file name is not shown: a hidden column is 0 wide.
                                << QList<int>{60, 0, 155, 130, 155, 155, 130};
    }
    void columns()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, widths);
        // Held through the shared base class, so one loop checks all three kinds.
        std::unique_ptr<CListViewVirtualOwner> list;
        if (kind == 0) {
            auto* l = new CListUpLoadDataCtrl;
            l->insertDefaultColumns();
            list.reset(l);
        } else if (kind == 1) {
            auto* l = new CListDownLoadDataCtrl;
            l->insertDefaultColumns();
            list.reset(l);
        } else {
            auto* l = new CListExpertReportCtrl;
            l->insertDefaultColumns();
            list.reset(l);
        }
        QCOMPARE(list->listColumnCount(), titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), titles.at(i));
            // Column widths are fixed per list; in the report list, column 1 is hidden and reads
            // as width 0.
            QCOMPARE(list->columnWidth(i), widths.at(i));
        }
    }

    // Adds one row per interface language, each with a language and a locale column.
    void reportStatesFitTheirColumn_data() { InterfaceLanguages::addRows(); }
    void reportStatesFitTheirColumn()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        UiResources::instance().load(language, locale);
        CListExpertReportCtrl list;
        list.insertDefaultColumns();
        QList<ReportListRow> rows;
        // States 5, 6 and 7 are each checked in every language against column 0, which is 60 wide.
        for (int state : {5, 6, 7}) {
            ReportListRow row;
            row.state = state;
            rows.append(row);
        }
        list.setRows(&rows);
        list.setItemCount(int(rows.size()));
        const QFontMetrics metrics(list.font());
        // The text and a few pixels either side, clear of the grid lines.
        for (int row = 0; row < rows.size(); ++row)
            QVERIFY2(metrics.horizontalAdvance(list.cellText(row, 0)) + 8 <= list.columnWidth(0),
                     qPrintable(list.cellText(row, 0)));
        // The column's title must fit as well, measured with the header's own font.
        QVERIFY(list.horizontalHeader()->fontMetrics().horizontalAdvance(
                    list.model()->headerData(0, Qt::Horizontal).toString())
                    + 8
                <= list.columnWidth(0));
        // Language 0 is restored so that later tests see the strings they expect.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }

    void reportAndDownloadCells()
    {
        const QList<ReportListRow> reports{{6, QStringLiteral("r.rcd"), QStringLiteral("s"), QStringLiteral("d"),
                                            QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("王五")},
                                           {9, {}, {}, {}, {}, {}, {}}};
        // No columns or item count are set, since cellText reads the rows directly.
        CListExpertReportCtrl reportList;
        reportList.setRows(&reports);
        QCOMPARE(reportList.cellText(0, 0), QStringLiteral("已查看"));
        QCOMPARE(reportList.cellText(0, 5), QStringLiteral("p"));
        QCOMPARE(reportList.cellText(0, 6), QStringLiteral("王五"));
        // State 9 has no word, so its cell is empty.
        QCOMPARE(reportList.cellText(1, 0), QString());
        const QString waiting = QStringLiteral("等待下载");
        const QList<DownloadListRow> downloads{{QStringLiteral("f"),
                                                QStringLiteral("2.00 KB"),
                                                QStringLiteral("s"),
                                                QStringLiteral("d"),
                                                QStringLiteral("u"),
                                                QStringLiteral("n"),
                                                5,
                                                {}},
                                               {{}, {}, {}, {}, {}, {}, 3, waiting}};
        CListDownLoadDataCtrl downloadList;
        downloadList.setRows(&downloads);
        QCOMPARE(downloadList.cellText(0, 4), QStringLiteral("u"));
        QCOMPARE(downloadList.cellText(0, 5), QStringLiteral("n"));
        // The state column: the catalogue's status, unless the queue has a word on the row.
        QCOMPARE(downloadList.cellText(0, CListDownLoadDataCtrl::kStateColumn), QStringLiteral("已下载"));
        QCOMPARE(downloadList.cellToolTip(0, CListDownLoadDataCtrl::kStateColumn), QString());
        // The second row's status 3 is overridden by its queue text, which is also returned as its
        // tooltip.
        QCOMPARE(downloadList.cellText(1, CListDownLoadDataCtrl::kStateColumn), waiting);
        QCOMPARE(downloadList.cellToolTip(1, CListDownLoadDataCtrl::kStateColumn), waiting);
    }

    void geometryOfRowsAndHeader()
    {
        const QList<UploadListRow> rows = uploadRows();
        CListUpLoadDataCtrl list;
        list.insertDefaultColumns();
        list.setRows(&rows);
        list.setItemCount(rows.size());
        // The height is 2 + 24 + 14*18 + 10 = 288 pixels; the 10 spare pixels are less than one
        // 18-pixel row, so exactly 14 rows count as visible.
        list.resize(900, 2 + CListHeaderCtrlEx::kHeight + 14 * 18 + 10);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.horizontalHeader()->height(), 24);
        QCOMPARE(list.rowHeight(0), 18);
        QCOMPARE(list.visibleRowCount(), 14);
    }

    void rowColours()
    {
        const QList<UploadListRow> rows = uploadRows();
        QWidget window;
        auto* list = new CListUpLoadDataCtrl(&window);
        // A second focusable widget lets the test move focus away from the list.
        auto* other = new QLineEdit(&window);
        list->insertDefaultColumns();
        list->setRows(&rows);
        list->setItemCount(rows.size());
        list->setGeometry(0, 0, 1000, 200);
        other->setGeometry(0, 210, 100, 20);
        window.resize(1000, 240);
        window.show();
        window.activateWindow();
        // Waiting until the window is active lets the focus change take effect before the grab.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy selection(list, &CListViewVirtualOwner::rowSelectionChanged);
        list->selectRow(1);
        QCOMPARE(list->selectedRow(), 1);
        // rowSelectionChanged carries the new row index.
        QCOMPARE(selection.last().at(0).toInt(), 1);
        // The selection keeps its colours when the list has no focus.
        other->setFocus();
        QVERIFY(!list->hasFocus());
        const QImage image = list->viewport()->grab().toImage();
        // Samples a pixel at the vertical middle of a row, 9 pixels into its 18.
        const auto at = [&](int row, int x) { return QColor(image.pixel(x, row * 18 + 9)); };
        // Row 0 is even and painted white, row 1 is selected, and row 3 is odd and gets the odd
        // background.
        QCOMPARE(at(0, 5), QColor(Qt::white));
        QCOMPARE(at(1, 5), CListViewVirtualOwner::kSelectedBackground);
        QCOMPARE(at(3, 5), CListViewVirtualOwner::kOddBackground);
        // Past the last column (860 pixels wide in all) the row's colour carries on.
        QCOMPARE(at(1, 950), CListViewVirtualOwner::kSelectedBackground);
        QCOMPARE(at(3, 950), CListViewVirtualOwner::kOddBackground);
        // The selected row's text is white: some pixels in its first cell are white.
        bool whiteText = false;
        for (int x = 0; x < 200 && !whiteText; ++x) {
            // Scans row 1 from y 21 to 32, three pixels inside its 18..36 band, so neighbouring
            // rows and grid lines are not counted.
            for (int y = 18 + 3; y < 36 - 3; ++y)
                whiteText = whiteText || QColor(image.pixel(x, y)) == QColor(Qt::white);
        }
        QVERIFY(whiteText);
        // Emptying the list clears the selection and reports -1 through rowSelectionChanged.
        list->setItemCount(0);
        QCOMPARE(list->selectedRow(), -1);
        QCOMPARE(selection.last().at(0).toInt(), -1);
    }
};

QTEST_MAIN(TestLists)
#include "test_lists.moc"
