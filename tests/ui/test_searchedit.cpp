#include "ui/ctrl/datetimepoppanel.h"
#include "ui/ctrl/popcombobox.h"
#include "ui/ctrl/searchedit.h"
#include "ui/kui/uiresources.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

class TestSearchEdit : public QObject
{
    Q_OBJECT

private:
    // Today is fixed so that the lists' contents are known.
    const QDate m_today{2026, 6, 14};
    std::unique_ptr<QWidget> m_window;
    CSearchEdit* m_field = nullptr;
    QLineEdit* m_neighbour = nullptr;

    static void choose(CPopComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }

private Q_SLOTS:
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 200);
        m_field = new CSearchEdit(nullptr, m_today, m_window.get());
        m_field->setGeometry(135, 17, 140, 20);
        m_field->setHint(QStringLiteral("请输入开始时间"));
        m_neighbour = new QLineEdit(m_window.get());
        m_neighbour->setGeometry(300, 150, 80, 20);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Activation focuses the first field; the tests start with the focus elsewhere.
        m_neighbour->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!m_field->isPanelShown());
    }
    void cleanup() { m_window.reset(); }

    void panelOpensBelowTheField()
    {
        QVERIFY(!m_field->isPanelShown());
        m_field->setFocus(Qt::TabFocusReason);
        QVERIFY(m_field->isPanelShown());
        CDateTimePopPanel* panel = m_field->panel();
        QCOMPARE(panel->geometry(), QRect(134, 38, 194, 59));
        QCOMPARE(panel->list(CDateTimePopPanel::Year)->geometry(), QRect(4, 4, 60, 24));
        QCOMPARE(panel->list(CDateTimePopPanel::Second)->geometry().topLeft(), QPoint(130, 31));
        m_field->setGeometry(135, 17, 200, 30);
        QCOMPARE(panel->pos(), QPoint(134, 48));
        m_neighbour->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!m_field->isPanelShown());
    }

    void listsStartAtToday()
    {
        CDateTimePopPanel* panel = m_field->panel();
        auto* years = panel->list(CDateTimePopPanel::Year);
        QCOMPARE(years->count(), 151);
        QCOMPARE(years->itemText(0), QStringLiteral("2026"));
        QCOMPARE(years->itemText(150), QStringLiteral("1876"));
        QCOMPARE(panel->list(CDateTimePopPanel::Month)->currentText(), QStringLiteral("06"));
        QCOMPARE(panel->list(CDateTimePopPanel::Day)->count(), 30);
        QCOMPARE(panel->list(CDateTimePopPanel::Day)->currentText(), QStringLiteral("14"));
        QCOMPARE(panel->list(CDateTimePopPanel::Hour)->count(), 24);
        QCOMPARE(panel->list(CDateTimePopPanel::Minute)->itemText(59), QStringLiteral("59"));
        QCOMPARE(panel->dateTimeText(), QStringLiteral("2026-06-14 00:00:00"));
        QCOMPARE(m_field->text(), QString());
    }

    void changesWriteTheFieldText_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("days");
        QTest::newRow("year resets month and day")
            << int(CDateTimePopPanel::Year) << 2 << QStringLiteral("2024-01-01 00:00:00") << 31;
        QTest::newRow("month resets day")
            << int(CDateTimePopPanel::Month) << 1 << QStringLiteral("2026-02-01 00:00:00") << 28;
        QTest::newRow("day") << int(CDateTimePopPanel::Day) << 4 << QStringLiteral("2026-06-05 00:00:00") << 30;
        QTest::newRow("second") << int(CDateTimePopPanel::Second) << 59 << QStringLiteral("2026-06-14 00:00:59") << 30;
    }
    void changesWriteTheFieldText()
    {
        QFETCH(int, list);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(int, days);
        m_field->setFocus(Qt::TabFocusReason);
        choose(m_field->panel()->list(static_cast<CDateTimePopPanel::List>(list)), index);
        QCOMPARE(m_field->text(), text);
        QCOMPARE(m_field->panel()->list(CDateTimePopPanel::Day)->count(), days);
    }

    void leapYearFebruary()
    {
        m_field->setFocus(Qt::TabFocusReason);
        choose(m_field->panel()->list(CDateTimePopPanel::Year), 2);
        choose(m_field->panel()->list(CDateTimePopPanel::Month), 1);
        QCOMPARE(m_field->panel()->list(CDateTimePopPanel::Day)->count(), 29);
    }

    void typingIsIgnoredAndBackspaceClears()
    {
        m_field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_field, QStringLiteral("2026"));
        QCOMPARE(m_field->text(), QString());
        choose(m_field->panel()->list(CDateTimePopPanel::Day), 0);
        QCOMPARE(m_field->text(), QStringLiteral("2026-06-01 00:00:00"));
        QTest::keyClick(m_field, Qt::Key_Backspace);
        QCOMPARE(m_field->text(), QString());
        QCOMPARE(m_field->readText(), QString());
    }

    void clickTogglesAndOutsideClickCloses()
    {
        m_field->setFocus(Qt::TabFocusReason);
        QVERIFY(m_field->isPanelShown());
        QTest::mouseClick(m_field, Qt::LeftButton);
        QVERIFY(!m_field->isPanelShown());
        QTest::mouseClick(m_field, Qt::LeftButton);
        QVERIFY(m_field->isPanelShown());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(380, 10));
        QVERIFY(!m_field->isPanelShown());
    }

    void listClosingGivesTheFocusBack()
    {
        m_field->setFocus(Qt::TabFocusReason);
        auto* month = m_field->panel()->list(CDateTimePopPanel::Month);
        month->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(m_field->isPanelShown());
        month->showPopup();
        QTRY_VERIFY(month->view()->isVisible());
        month->hidePopup();
        QVERIFY(m_field->hasFocus());
        QVERIFY(m_field->isPanelShown());
    }
};

QTEST_MAIN(TestSearchEdit)
#include "test_searchedit.moc"
