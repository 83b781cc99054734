/*
 * Drives a date-time search field and its drop-down panel of year, month, day, hour, minute and
 * second lists through focus changes, clicks, keys and list choices, with today fixed so that the
 * lists' contents are known. Each test gets a fresh window from init: the field near the top, a
 * plain line edit lower right to hold the focus, and the window activated before the focus moves
 * off the field. cleanup destroys the window, and the two children with it. List choices go
 * through choose, which sets the index and emits activated by hand the way a user's pick would.
 * The layout test loads every interface language in turn and, at its end, loads back the setting
 * that initTestCase loaded.
 */
#include "support/interfacelanguages.h"
#include "ui/ctrl/datetimepoppanel.h"
#include "ui/ctrl/popcombobox.h"
#include "ui/ctrl/searchedit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestSearchEdit : public QObject
{
    Q_OBJECT

private:
    // Today is fixed so that the lists' contents are known.
    const QDate m_today{2026, 6, 14};
    // Owns the window. The field and the neighbour are its children, so the reset in cleanup
    // deletes them, and the raw pointers below are stale until the next init.
    std::unique_ptr<QWidget> m_window;
    CSearchEdit* m_field = nullptr;
    QLineEdit* m_neighbour = nullptr;

    // QComboBox emits activated only for user interaction, never for setCurrentIndex. Emitting it
    // here makes whatever the panel does on a user's pick run.
    static void choose(CPopComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }

private Q_SLOTS:
    // Loaded once for the whole run. pageLayoutsFitTheirTexts changes the language and loads this
    // same setting back at its end.
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 200);
        // Placed in window coordinates. The panel checks below are worked out from this rectangle.
        m_field = new CSearchEdit(nullptr, m_today, m_window.get());
        m_field->setGeometry(135, 17, 140, 20);
        m_field->setHint(QStringLiteral("请输入开始时间"));
        m_neighbour = new QLineEdit(m_window.get());
        m_neighbour->setGeometry(300, 150, 80, 20);
        m_window->show();
        m_window->activateWindow();
        // The window has to be active before the focus moves, so that the focus changes below are
        // real focus events of an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Activation focuses the first field; the tests start with the focus elsewhere.
        m_neighbour->setFocus(Qt::TabFocusReason);
        // Polled, because the panel may close through the event loop rather than at once.
        QTRY_VERIFY(!m_field->isPanelShown());
    }
    void cleanup() { m_window.reset(); }

    void panelOpensBelowTheField()
    {
        QVERIFY(!m_field->isPanelShown());
        m_field->setFocus(Qt::TabFocusReason);
        QVERIFY(m_field->isPanelShown());
        CDateTimePopPanel* panel = m_field->panel();
        // The panel sits one pixel left of the field and one pixel under its bottom edge: x = 135
        // - 1 = 134 and y = 17 + 20 + 1 = 38. Its size of 194 by 59 does not follow the field's
        // 140-pixel width.
        QCOMPARE(panel->geometry(), QRect(134, 38, 194, 59));
        QCOMPARE(panel->list(CDateTimePopPanel::Year)->geometry(), QRect(4, 4, 60, 24));
        QCOMPARE(panel->list(CDateTimePopPanel::Second)->geometry().topLeft(), QPoint(130, 31));
        // The panel follows a field that grows to 30 pixels high: 17 + 30 + 1 = 48, with x
        // unchanged.
        m_field->setGeometry(135, 17, 200, 30);
        QCOMPARE(panel->pos(), QPoint(134, 48));
        m_neighbour->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!m_field->isPanelShown());
    }

    void listsStartAtToday()
    {
        CDateTimePopPanel* panel = m_field->panel();
        auto* years = panel->list(CDateTimePopPanel::Year);
        // The list holds 151 years, newest first, from today's 2026 down to 2026 - 150 = 1876.
        QCOMPARE(years->count(), 151);
        QCOMPARE(years->itemText(0), QStringLiteral("2026"));
        QCOMPARE(years->itemText(150), QStringLiteral("1876"));
        QCOMPARE(panel->list(CDateTimePopPanel::Month)->currentText(), QStringLiteral("06"));
        // June has 30 days, and the day list is sized to the current month.
        QCOMPARE(panel->list(CDateTimePopPanel::Day)->count(), 30);
        QCOMPARE(panel->list(CDateTimePopPanel::Day)->currentText(), QStringLiteral("14"));
        QCOMPARE(panel->list(CDateTimePopPanel::Hour)->count(), 24);
        QCOMPARE(panel->list(CDateTimePopPanel::Minute)->itemText(59), QStringLiteral("59"));
        // The panel starts at midnight of today, but the field's text stays empty until a list is
        // chosen.
        QCOMPARE(panel->dateTimeText(), QStringLiteral("2026-06-14 00:00:00"));
        QCOMPARE(m_field->text(), QString());
    }

    // The days column is the length of the day list after the choice. Index 2 of the year list is
    // 2024 (2026, 2025, 2024), and index 1 of the month list is February.
    void changesWriteTheFieldText_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("days");
        // Choosing a year sets month and day back to the first. January has 31 days.
        QTest::newRow("year resets month and day")
            << int(CDateTimePopPanel::Year) << 2 << QStringLiteral("2024-01-01 00:00:00") << 31;
        // February 2026 is not a leap year, so the day list holds 28 days.
        QTest::newRow("month resets day")
            << int(CDateTimePopPanel::Month) << 1 << QStringLiteral("2026-02-01 00:00:00") << 28;
        QTest::newRow("day") << int(CDateTimePopPanel::Day) << 4 << QStringLiteral("2026-06-05 00:00:00") << 30;
        // Choosing only a second keeps today's date in the text.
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
        // Year index 2 is 2024, a leap year, so February gets 29 days.
        choose(m_field->panel()->list(CDateTimePopPanel::Year), 2);
        choose(m_field->panel()->list(CDateTimePopPanel::Month), 1);
        QCOMPARE(m_field->panel()->list(CDateTimePopPanel::Day)->count(), 29);
    }

    void typingIsIgnoredAndBackspaceClears()
    {
        m_field->setFocus(Qt::TabFocusReason);
        // Typed digits never reach the text. The field is filled only from the lists.
        QTest::keyClicks(m_field, QStringLiteral("2026"));
        QCOMPARE(m_field->text(), QString());
        choose(m_field->panel()->list(CDateTimePopPanel::Day), 0);
        QCOMPARE(m_field->text(), QStringLiteral("2026-06-01 00:00:00"));
        // Backspace empties the whole text and readText, rather than removing one character.
        QTest::keyClick(m_field, Qt::Key_Backspace);
        QCOMPARE(m_field->text(), QString());
        QCOMPARE(m_field->readText(), QString());
    }

    void clickTogglesAndOutsideClickCloses()
    {
        m_field->setFocus(Qt::TabFocusReason);
        QVERIFY(m_field->isPanelShown());
        // While the panel is open, a click on the field closes it and the next click reopens it. A
        // click on the window at 380,10, outside both the field and the panel, also closes it.
        QTest::mouseClick(m_field, Qt::LeftButton);
        QVERIFY(!m_field->isPanelShown());
        QTest::mouseClick(m_field, Qt::LeftButton);
        QVERIFY(m_field->isPanelShown());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(380, 10));
        QVERIFY(!m_field->isPanelShown());
    }

    void firstClickOpensThePanel()
    {
        // For an unfocused field, the first click both focuses it and opens the panel. It must not
        // be taken as a toggle that closes what the focus has just opened.
        QTest::mouseClick(m_field, Qt::LeftButton);
        QVERIFY(m_field->hasFocus());
        QVERIFY(m_field->isPanelShown());
        QTest::mouseClick(m_field, Qt::LeftButton);
        QVERIFY(!m_field->isPanelShown());
    }

    // Only focus that the user moves (tab, backtab, mouse) opens the panel. Window activation and
    // focus set by the program leave it closed, which is what keeps init's activation from opening
    // it.
    void howTheFocusArrivesDecidesThePanel_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("shown");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("backtab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << true;
        QTest::newRow("window activated") << int(Qt::ActiveWindowFocusReason) << false;
        QTest::newRow("program") << int(Qt::OtherFocusReason) << false;
    }
    void howTheFocusArrivesDecidesThePanel()
    {
        QFETCH(int, reason);
        QFETCH(bool, shown);
        m_field->setFocus(static_cast<Qt::FocusReason>(reason));
        QVERIFY(m_field->hasFocus());
        QCOMPARE(m_field->isPanelShown(), shown);
    }

    void disabledButtonPassingTheFocusOpensNothing()
    {
        // A page's command button that disables itself once pressed, placed before the field in the
        // focus chain: Qt hands its focus on to the field.
        auto* button = new QPushButton(QStringLiteral("Start"), m_window.get());
        // The button comes right before the field in the focus chain, so disabling the focused
        // button hands its focus to the field. That focus must not open the panel.
        QWidget::setTabOrder(button, m_field);
        button->show();
        button->setFocus(Qt::MouseFocusReason);
        QVERIFY(button->hasFocus());
        button->setEnabled(false);
        QVERIFY(m_field->hasFocus());
        // Lets any queued reaction to the focus change run, so that a delayed opening would still
        // be caught.
        QCoreApplication::processEvents();
        QVERIFY(!m_field->isPanelShown());
    }

    // The search fields of the upload, download and report pages.
    void pageLayoutsFitTheirTexts_data() { InterfaceLanguages::addRows(); }
    void pageLayoutsFitTheirTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        UiResources::instance().load(language, locale);
        // Hints 3014 and 3015 pair, by position, with each page's first and second search field.
        const QStringList hints{UiResources::instance().text(3014), UiResources::instance().text(3015)};
        // Layout resource ids, each with the item ids of its two search fields, in the same order
        // as hints.
        const std::pair<int, QList<int>> pages[] = {
            {170, {12002, 12004}}, {171, {12102, 12104}}, {172, {12302, 12304}}};
        for (const auto& [layout, fields] : pages) {
            LayoutView view;
            view.resize(1100, 540);
            QVERIFY(view.buildResource(layout));
            for (int i = 0; i < fields.size(); ++i) {
                CSearchEdit field(nullptr, m_today, &view);
                // Takes the layout item's rectangle, so the width checked is the page's own.
                field.setGeometry(view.item(fields.at(i))->geometry());
                // Frame, the field's own padding and the line edit's margins take 8 pixels.
                const int room = field.width() - 8;
                const QFontMetrics metrics(field.font());
                // Both the full date-time text and the hint must fit inside room at the field's
                // font.
                QVERIFY2(metrics.horizontalAdvance(QStringLiteral("2026-12-28 04:00:00")) <= room,
                         qPrintable(QStringLiteral("field %1: %2 pixels").arg(fields.at(i)).arg(room)));
                QVERIFY2(metrics.horizontalAdvance(hints.at(i)) <= room, qPrintable(hints.at(i)));
            }
        }
        // Loads back the setting that initTestCase loaded, for the tests that run after this one.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }

    void listClosingGivesTheFocusBack()
    {
        m_field->setFocus(Qt::TabFocusReason);
        auto* month = m_field->panel()->list(CDateTimePopPanel::Month);
        month->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(m_field->isPanelShown());
        // A list's own popup taking the focus must not count as leaving the panel. After it
        // closes, the focus is back on the field and the panel stays open.
        month->showPopup();
        QTRY_VERIFY(month->view()->isVisible());
        month->hidePopup();
        QVERIFY(m_field->hasFocus());
        QVERIFY(m_field->isPanelShown());
    }
};

QTEST_MAIN(TestSearchEdit)
#include "test_searchedit.moc"
