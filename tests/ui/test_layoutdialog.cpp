#include "ui/kui/layoutdialog.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The dialog base of every layout screen: which button Enter activates, the resize border of resizable layouts and the
// program icon.
class TestLayoutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    // Layout 201 has the push buttons 1 and 2; Enter goes to the named main button only, wherever
    // the focus is, and to none when the dialog names none.
    void enterActivatesOnlyTheMainButton_data()
    {
        QTest::addColumn<int>("mainButton");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("clicked");
        QTest::newRow("no main button") << 0 << 0 << 0;
        QTest::newRow("no main button, focus on a button") << 0 << 1 << 0;
        QTest::newRow("main button 2") << 2 << 0 << 2;
        QTest::newRow("main button 2, focus on button 1") << 2 << 1 << 2;
    }

    void enterActivatesOnlyTheMainButton()
    {
        QFETCH(int, mainButton);
        QFETCH(int, focus);
        LayoutDialog dialog(201);
        dialog.setMainButton(mainButton);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy clicks(&dialog.view(), &LayoutView::itemClicked);
        QWidget* target = focus != 0 ? dialog.view().item(focus) : &dialog;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QFETCH(int, clicked);
        QCOMPARE(clicks.size(), clicked != 0 ? 1 : 0);
        if (clicked != 0)
            QCOMPARE(clicks.at(0).at(0).toInt(), clicked);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            QVERIFY(!button->autoDefault());
    }

    void resizeBorder_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edges");
        // Layout 103 is the resizable 1100 x 700 main window, 200 the fixed warning box.
        QTest::newRow("left") << 103 << QPoint(1, 300) << int(Qt::LeftEdge);
        QTest::newRow("top") << 103 << QPoint(500, 0) << int(Qt::TopEdge);
        QTest::newRow("bottom right") << 103 << QPoint(1099, 699) << int(Qt::RightEdge | Qt::BottomEdge);
        QTest::newRow("top right") << 103 << QPoint(1098, 2) << int(Qt::RightEdge | Qt::TopEdge);
        QTest::newRow("inside") << 103 << QPoint(500, 300) << 0;
        QTest::newRow("fixed size") << 200 << QPoint(1, 1) << 0;
    }

    void resizeBorder()
    {
        QFETCH(int, layout);
        QFETCH(QPoint, pos);
        LayoutDialog dialog(layout);
        dialog.show();
        QTEST(int(dialog.resizeEdges(pos)), "edges");
        // The content leaves the border to the dialog, which shows the resize cursors there.
        if (layout == 103)
            QCOMPARE(dialog.childAt(pos) == nullptr, dialog.resizeEdges(pos) != Qt::Edges());
    }

    void maximisedWindowHasNoBorder()
    {
        LayoutDialog dialog(103);
        dialog.showMaximized();
        QTRY_VERIFY(dialog.isMaximized());
        QCOMPARE(dialog.resizeEdges(QPoint(0, 0)), Qt::Edges());
        QCOMPARE(dialog.view().geometry(), dialog.rect());
    }

    void dialogsCarryTheProgramIcon_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("main window") << 103;
        QTest::newRow("warning box") << 200;
        QTest::newRow("login") << 210;
    }

    void dialogsCarryTheProgramIcon()
    {
        QFETCH(int, layout);
        LayoutDialog dialog(layout);
        QVERIFY(!dialog.windowIcon().pixmap(32, 32).isNull());
    }
};

QTEST_MAIN(TestLayoutDialog)
#include "test_layoutdialog.moc"
