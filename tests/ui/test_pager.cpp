/*
 * Tests the pager control with id `12010`, which is rebuilt under a fresh owner widget before each
 * test and reports page requests to a `RecordingPage`. The page logs every request and returns a
 * preset answer. Tests set the 0-based current and last pages, call `updateDisplay`, then click a
 * named button or type into the page box. They then check the recorded requests and the label,
 * which reads "current/total" with both numbers counting from 1.
 */
#include "ui/ctrl/childedit.h"
#include "ui/ctrl/imgbutton.h"
#include "ui/ctrl/label.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/ctrl/pagernotify.h"
#include "ui/kui/uiresources.h"

#include <QTest>

namespace {

// Notify target that records each `(page, pager id)` request; `answer` decides whether the pager
// accepts it.
class RecordingPage : public CPagerNotify
{
public:
    bool OnPageChanged(int page, int pagerId) override
    {
        calls.append({page, pagerId});
        return answer;
    }
    QList<std::pair<int, int>> calls;
    bool answer = true;
};

} // namespace

class TestPager : public QObject
{
    Q_OBJECT

private:
    // Owns the owner widget; the pager is its child and goes away with it when `cleanup` resets
    // this pointer.
    std::unique_ptr<QWidget> m_owner;
    CPagerCtrlEx* m_pager = nullptr;
    RecordingPage m_page;

    // Children are looked up by object name on each call, since the pager is rebuilt for every
    // test.
    QString label() const { return m_pager->findChild<CLabel*>(QStringLiteral("pagerLabel"))->text(); }
    CChildEdit* box() const { return m_pager->findChild<CChildEdit*>(QStringLiteral("pagerBox")); }
    void click(const char* button) const
    {
        QTest::mouseClick(m_pager->findChild<CImgButton*>(QLatin1String(button)), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    void init()
    {
        m_owner = std::make_unique<QWidget>();
        m_owner->setFocusPolicy(Qt::StrongFocus);
        m_pager = new CPagerCtrlEx(12010, m_owner.get());
        // The pager keeps the address of `m_page`; assigning a new `RecordingPage` afterwards
        // clears the calls and answer without changing that address.
        m_pager->setNotify(&m_page);
        m_page = RecordingPage();
        m_owner->show();
        // Clicks and key focus only reach the widgets once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }
    void cleanup() { m_owner.reset(); }

    void layout()
    {
        QCOMPARE(m_pager->size(), QSize(172, 22));
        QCOMPARE(m_pager->objectName(), QStringLiteral("12010"));
        QCOMPARE(m_pager->findChild<CImgButton*>(QStringLiteral("pagerFirst"))->geometry(), QRect(1, 1, 20, 20));
        QCOMPARE(m_pager->findChild<CImgButton*>(QStringLiteral("pagerLast"))->geometry(), QRect(149, 1, 20, 20));
        QCOMPARE(m_pager->findChild<CLabel*>(QStringLiteral("pagerLabel"))->geometry(), QRect(81, 1, 48, 20));
        // The page box is nested, so its top-left is mapped into pager coordinates.
        QCOMPARE(box()->mapTo(m_pager, QPoint(0, 0)), QPoint(42, 4));
    }

    // `current` and `last` are 0-based, so `last` 2 means three pages and the label `"3/3"`.
    // `page` -1 means no request is expected: moving past either end makes no call, and neither
    // does any move when there is only one page.
    void buttons_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("last");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expectedLabel");
        QTest::newRow("next") << 0 << 2 << QByteArray("pagerNext") << 1 << QStringLiteral("2/3");
        QTest::newRow("last") << 0 << 2 << QByteArray("pagerLast") << 2 << QStringLiteral("3/3");
        QTest::newRow("previous") << 2 << 2 << QByteArray("pagerPrevious") << 1 << QStringLiteral("2/3");
        QTest::newRow("first") << 2 << 2 << QByteArray("pagerFirst") << 0 << QStringLiteral("1/3");
        QTest::newRow("next at the end") << 2 << 2 << QByteArray("pagerNext") << -1 << QStringLiteral("3/3");
        QTest::newRow("first at the start") << 0 << 2 << QByteArray("pagerFirst") << -1 << QStringLiteral("1/3");
        QTest::newRow("one page: next") << 0 << 0 << QByteArray("pagerNext") << -1 << QStringLiteral("1/1");
        QTest::newRow("one page: last") << 0 << 0 << QByteArray("pagerLast") << -1 << QStringLiteral("1/1");
        QTest::newRow("one page: previous") << 0 << 0 << QByteArray("pagerPrevious") << -1 << QStringLiteral("1/1");
    }
    void buttons()
    {
        QFETCH(int, current);
        QFETCH(int, last);
        QFETCH(QByteArray, button);
        QFETCH(int, page);
        QFETCH(QString, expectedLabel);
        m_pager->setCurrentPage(current);
        m_pager->setLastPage(last);
        m_pager->updateDisplay();
        click(button.constData());
        if (page < 0) {
            QVERIFY(m_page.calls.isEmpty());
        } else {
            QCOMPARE(m_page.calls.size(), 1);
            QCOMPARE(m_page.calls.first(), std::make_pair(page, 12010));
        }
        // The answer is true here, so an accepted request also moves the label to the new page.
        QCOMPARE(label(), expectedLabel);
    }

    // The current page is index 1, shown as `"2"`, of three. `"99"` is clamped to the last index
    // 2, and `"0"` goes to index 0. The current number or an empty box makes no request. `"a3"`
    // requests index 2 because the letter is refused and only `"3"` stays in the box.
    void pageBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expectedLabel");
        QTest::newRow("beyond the last") << QStringLiteral("99") << 2 << QStringLiteral("3/3");
        QTest::newRow("zero") << QStringLiteral("0") << 0 << QStringLiteral("1/3");
        QTest::newRow("current") << QStringLiteral("2") << -1 << QStringLiteral("2/3");
        QTest::newRow("empty") << QString() << -1 << QStringLiteral("2/3");
        QTest::newRow("letters refused") << QStringLiteral("a3") << 2 << QStringLiteral("3/3");
    }
    void pageBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, page);
        QFETCH(QString, expectedLabel);
        m_pager->setCurrentPage(1);
        m_pager->setLastPage(2);
        m_pager->updateDisplay();
        // The box shows the current page 1-based.
        QCOMPARE(box()->text(), QStringLiteral("2"));
        box()->setFocus();
        box()->clear();
        QTest::keyClicks(box(), typed);
        QTest::keyClick(box(), Qt::Key_Return);
        if (page < 0) {
            QVERIFY(m_page.calls.isEmpty());
        } else {
            QCOMPARE(m_page.calls.size(), 1);
            QCOMPARE(m_page.calls.first().first, page);
            // After an accepted request the box shows the new page 1-based, e.g. index 2 as `"3"`.
            QCOMPARE(box()->text(), QString::number(page + 1));
        }
        QCOMPARE(label(), expectedLabel);
    }

    // A refused request is still made once, but the label stays at `"1/5"`: the display changes
    // only when the notify target accepts.
    void refusedChangeKeepsTheDisplay()
    {
        m_page.answer = false;
        m_pager->setLastPage(4);
        m_pager->updateDisplay();
        click("pagerNext");
        QCOMPARE(m_page.calls.size(), 1);
        QCOMPARE(label(), QStringLiteral("1/5"));
    }

    void reset()
    {
        m_pager->setCurrentPage(3);
        m_pager->setLastPage(4);
        m_pager->reset();
        m_pager->updateDisplay();
        // Even after page 3 of 4 was set, `reset()` brings the label to `"1/1"`.
        QCOMPARE(label(), QStringLiteral("1/1"));
    }
};

QTEST_MAIN(TestPager)
#include "test_pager.moc"
