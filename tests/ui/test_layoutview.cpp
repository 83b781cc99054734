/*
 * Drives LayoutView through XML layouts and the LayoutPosition notation, and checks where items
 * land and that the view's item calls and signals work by numeric id. The embedded layout splits
 * the window into a header, a body and a footer. Body items are resolved against the body, so each
 * expected rectangle follows from the window size minus the 40-pixel header and the 50-pixel
 * footer. Text tokens of the form %strN% are resolved through UiResources, which initTestCase
 * loads before any build, so the expected strings match language 0 with the zh_CN locale.
 */
#include "ui/ctrl/imgbutton.h"
#include "ui/kui/layoutposition.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// Covers each position form: four absolute edges, negative edges counted from the right or bottom,
// '|' offsets from the centre, '-0' as the far edge, and two-value corners that take the item's
// own size. It also covers a dlg whose children are placed inside its own rectangle.
const char* const kLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<layout width="400" height="300" title="%str1000%" resizable="1">
  <header height="40" skin="header_bk">
    <text pos="10,10">Version:%str3%</text>
    <imgbtn id="504" pos="-44,2" skin="dlg_btn_close"/>
  </header>
  <body>
    <text id="1005" pos="-200,5,-10,25" align="right">x</text>
    <button id="3" pos="|-45,-35,|45,-5">%str1047%</button>
    <check id="103" pos="10,40">%str1064%</check>
    <progress id="3001" pos="10,70,110,90" show="0"/>
    <img id="20" pos="20,100" skin="important"/>
    <realwnd id="11003" pos="80,35,-60,-42"/>
    <dlg id="30" pos="200,100,-0,-0">
      <button id="31" pos="-50,-30,-0,-0" enable="0">%str1017%</button>
    </dlg>
    <tabctrl id="10000" pos="0,120,300,200">
      <tab title="%str1001%"><text id="41" pos="0,0">a</text></tab>
      <tab title="%str1002%" show="0"/>
      <tab title="%str1003%"/>
    </tabctrl>
  </body>
  <footer height="50"/>
</layout>)";

} // namespace

class TestLayoutView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    void positionNotation_data()
    {
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QSize>("parent");
        QTest::addColumn<QRect>("expected");
        const QSize box(600, 150);
        // Four numbers are left, top, right, bottom, so 200-80 gives a width of 120 and 60-35 a
        // height of 25.
        QTest::newRow("plain") << QStringLiteral("80,35,200,60") << box << QRect(80, 35, 120, 25);
        // Negative right and bottom edges count from the parent's far edges: a right edge of
        // 600-60=540 gives a width of 460, and a bottom of 150-42=108 gives a height of 73.
        QTest::newRow("from right and bottom") << QStringLiteral("80,35,-60,-42") << box << QRect(80, 35, 460, 73);
        // '|' counts from the horizontal centre, 300 here: the left edge is 255 and the right 345,
        // while the top is 150-35=115.
        QTest::newRow("centred") << QStringLiteral("|-45,-35,|45,-5") << box << QRect(255, 115, 90, 30);
        // The centre of 401 is taken as 200, rounding down, so the left edge is 200-105=95 and the
        // width 100.
        QTest::newRow("centred odd width")
            << QStringLiteral("|-105,-35,|-5,-5") << QSize(401, 150) << QRect(95, 115, 100, 30);
        // '-0' means the edge itself: the right edge is 1000, so the width is 1000-520=480.
        QTest::newRow("minus zero is the edge")
            << QStringLiteral("-480,-25,-0,-5") << QSize(1000, 500) << QRect(520, 475, 480, 20);
        // With only two values, just the corner is placed, at 600-44=556, and the size comes from
        // the 40x24 passed to resolve.
        QTest::newRow("corner only") << QStringLiteral("-44,2") << box << QRect(556, 2, 40, 24);
        // The centre 500 minus 354 gives 146.
        QTest::newRow("centred corner") << QStringLiteral("|-354,40") << QSize(1000, 600) << QRect(146, 40, 40, 24);
        QTest::newRow("spaces") << QStringLiteral(" | -45 , -35 , | 45 , -5 ") << box << QRect(255, 115, 90, 30);
    }
    void positionNotation()
    {
        QFETCH(QString, pos);
        QFETCH(QSize, parent);
        QFETCH(QRect, expected);
        const auto position = LayoutPosition::parse(pos);
        QVERIFY(position);
        // resolve takes the parent's size and the item's own size; the item size only matters when
        // the position gives just a corner.
        QCOMPARE(position->resolve(parent, QSize(40, 24)), expected);
    }

    void badPositionsAreRefused_data()
    {
        QTest::addColumn<QString>("pos");
        QTest::newRow("three") << QStringLiteral("1,2,3");
        QTest::newRow("word") << QStringLiteral("a,2");
        QTest::newRow("empty part") << QStringLiteral("1,,3,4");
        // An empty string is refused rather than read as the origin.
        QTest::newRow("empty") << QString();
    }
    void badPositionsAreRefused()
    {
        QFETCH(QString, pos);
        QVERIFY(!LayoutPosition::parse(pos));
    }

    void itemsSitAtTheirPositionsAndFollowResizes()
    {
        LayoutView view;
        QVERIFY(view.build(kLayout));
        QCOMPARE(view.layoutSize(), QSize(400, 300));
        QCOMPARE(view.layoutTitle(), QStringLiteral("Orvito365"));
        QCOMPARE(view.size(), QSize(400, 300));
        // Body: 300 - 40 header - 50 footer = 210 tall, starting at y 40.
        QWidget* button = view.item(3);
        QVERIFY(button);
        QCOMPARE(button->objectName(), QStringLiteral("3"));
        // The body is 400 wide with its centre at 200, so the button spans 155 to 245. Its top is
        // 210-35=175 in body coordinates, which is 215 in the view's once the 40-pixel header is
        // added.
        QCOMPARE(button->geometry(), QRect(155, 175, 90, 30));
        QCOMPARE(button->mapTo(&view, QPoint(0, 0)), QPoint(155, 215));
        // Header items are placed against the header: 400-44=356.
        QCOMPARE(view.item(504)->geometry(), QRect(356, 2, 40, 24));
        // The dlg covers 200..400 by 100..210 of the body, a 200x110 box, so its child at
        // -50,-30,-0,-0 lands at 150,80.
        QCOMPARE(view.item(31)->geometry(), QRect(150, 80, 50, 30));
        view.show();
        // Resizing grows the body to 600x310 and every position is resolved again. The button
        // moves to centre 300, the dlg grows to 400x210, and the realwnd becomes 600-80-60=460
        // wide and 310-35-42=233 tall.
        view.resize(600, 400);
        QCOMPARE(button->geometry(), QRect(255, 275, 90, 30));
        QCOMPARE(view.item(504)->geometry(), QRect(556, 2, 40, 24));
        QCOMPARE(view.item(31)->geometry(), QRect(350, 180, 50, 30));
        QCOMPARE(view.item(11003)->geometry(), QRect(80, 35, 460, 233));
    }

    void itemOperations()
    {
        LayoutView view;
        QVERIFY(view.build(kLayout));
        QCOMPARE(view.itemText(3), QStringLiteral("取消"));
        QCOMPARE(view.itemText(103), QStringLiteral("记住密码"));
        view.setItemText(1005, QStringLiteral("张三"));
        QCOMPARE(view.itemText(1005), QStringLiteral("张三"));
        // align="right" in the layout becomes the label's horizontal alignment.
        QCOMPARE(qobject_cast<QLabel*>(view.item(1005))->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

        QVERIFY(!view.itemCheck(103));
        view.setItemCheck(103, true);
        QVERIFY(view.itemCheck(103));

        // enable="0" starts item 31 disabled, and show="0" starts the progress bar hidden.
        QVERIFY(!view.isItemEnabled(31));
        view.enableItem(31, true);
        QVERIFY(view.isItemEnabled(31));

        QVERIFY(!view.isItemVisible(3001));
        view.showItem(3001, true);
        QVERIFY(view.isItemVisible(3001));
        // Attributes use the same names as the layout, so 'value' drives the progress bar and
        // reads back as text.
        view.setItemAttribute(3001, QStringLiteral("value"), QStringLiteral("42"));
        QCOMPARE(qobject_cast<QProgressBar*>(view.item(3001))->value(), 42);
        QCOMPARE(view.itemAttribute(3001, QStringLiteral("value")), QStringLiteral("42"));

        QCOMPARE(view.itemAttribute(504, QStringLiteral("skin")), QStringLiteral("dlg_btn_close"));
        view.setItemAttribute(504, QStringLiteral("skin"), QStringLiteral("dlg_btn_max"));
        QCOMPARE(qobject_cast<CImgButton*>(view.item(504))->skin(), QStringLiteral("dlg_btn_max"));
        view.setItemAttribute(20, QStringLiteral("skin"), QStringLiteral("logo"));
        QCOMPARE(view.itemAttribute(20, QStringLiteral("skin")), QStringLiteral("logo"));

        auto* hosted = new QWidget;
        // hostWidget puts a widget into the realwnd slot and gives it the slot's id as its object
        // name; an id with no slot is refused.
        QVERIFY(view.hostWidget(11003, hosted));
        QCOMPARE(view.findChild<QWidget*>(QStringLiteral("11003")), hosted);
        QVERIFY(!view.hostWidget(99, new QWidget(&view)));
    }

    void clicksAndTabsAreReportedById()
    {
        LayoutView view;
        QVERIFY(view.build(kLayout));
        view.show();
        QSignalSpy clicks(&view, &LayoutView::itemClicked);
        QSignalSpy tabs(&view, &LayoutView::tabChanged);
        // Clicks on buttons, image buttons and check boxes all arrive as itemClicked with the
        // item's id, in the order they happened.
        QTest::mouseClick(view.item(3), Qt::LeftButton);
        QTest::mouseClick(view.item(504), Qt::LeftButton);
        QTest::mouseClick(view.item(103), Qt::LeftButton);
        QTest::mouseClick(view.item(31), Qt::LeftButton); // disabled: no click
        QCOMPARE(clicks.size(), 3);
        QCOMPARE(clicks.at(0).at(0).toInt(), 3);
        QCOMPARE(clicks.at(1).at(0).toInt(), 504);
        QCOMPARE(clicks.at(2).at(0).toInt(), 103);

        auto* tabWidget = qobject_cast<QTabWidget*>(view.item(10000));
        QVERIFY(tabWidget);
        QCOMPARE(tabWidget->tabText(2), QStringLiteral("远程数据"));
        // A tab with show="0" stays in the widget but hidden, so later tabs keep their layout
        // indexes.
        QVERIFY(!tabWidget->isTabVisible(1));
        // Items inside a tab page are registered by id like any other item.
        QVERIFY(view.item(41));
        // selectTab emits tabChanged once, with the control's id and the new index.
        view.selectTab(10000, 2);
        QCOMPARE(view.currentTab(10000), 2);
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs.at(0).at(0).toInt(), 10000);
        QCOMPARE(tabs.at(0).at(1).toInt(), 2);
    }

    void brokenLayoutIsRefused()
    {
        LayoutView view;
        // Unclosed XML fails to parse, and a well-formed document whose root is not layout is
        // refused as well.
        QVERIFY(!view.build("<layout><body><text>"));
        QVERIFY(!view.build("<screen/>"));
    }

    void layoutResourcesBuild_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QSize>("size");
        QTest::newRow("warning box") << 200 << QSize(600, 150);
        QTest::newRow("confirmation box") << 201 << QSize(400, 150);
    }
    void layoutResourcesBuild()
    {
        QFETCH(int, layout);
        QFETCH(QSize, size);
        LayoutView view;
        // buildResource loads a layout by number from UiResources; both dialogs carry items 11000,
        // 504 and 11003.
        QVERIFY(view.buildResource(layout));
        QCOMPARE(view.layoutSize(), size);
        QVERIFY(view.item(11000));
        QVERIFY(view.item(504));
        QVERIFY(view.item(11003));
    }
};

QTEST_MAIN(TestLayoutView)
#include "test_layoutview.moc"
