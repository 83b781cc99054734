/*
 * Tests the warning box (CWarnDlg), the confirmation box (CSureDlg), GuiPrompter and
 * CColorStatic's wrapping and growth. A box's run call blocks in its own modal loop, so each test
 * arms whenBoxOpens first; the poll fires inside that loop, clicks or keys the box, and the test
 * then checks what run returned. Resources are loaded once in initTestCase, and every expected
 * text comes from that load. The prompter tests call from a std::thread and wait with QTRY macros,
 * which keep the GUI thread's events flowing so the requested box can open there.
 */
#include "ui/dialogs/colorstatic.h"
#include "ui/dialogs/guiprompter.h"
#include "ui/dialogs/suredlg.h"
#include "ui/dialogs/warndlg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Acts on the modal box once it is open (polling, as the box runs its own modal loop).
void whenBoxOpens(std::function<void(LayoutDialog&)> action)
{
    // The timer has no parent: it deletes itself once it has found a box, and until then it keeps
    // polling every 20 ms.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        if (auto* box = qobject_cast<LayoutDialog*>(QApplication::activeModalWidget())) {
            // deleteLater defers the deletion to the event loop, so the timer and this lambda stay
            // alive while action runs; stopping first keeps a nested loop inside action from
            // firing the poll again.
            poll->deleteLater();
            poll->stop();
            action(*box);
        }
    });
    poll->start();
}

void clickItem(LayoutDialog& box, int id)
{
    // Maps the layout id to its widget and clicks it as a user would.
    QTest::mouseClick(box.view().item(id), Qt::LeftButton);
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Language "0" with zh_CN; every Chinese text compared below depends on this load.
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    void warningBoxShowsItsTexts()
    {
        CWarnDlg box(QStringLiteral("设备中无心电监测文件"), QStringLiteral("提示"), QString(), 0);
        // The warning box is 600×150; the confirmation box below is 400×150.
        QCOMPARE(box.size(), QSize(600, 150));
        QCOMPARE(box.view().itemText(11000), QStringLiteral("提示"));
        // The message area is found by its object name "11003", the same name the growth tests
        // use.
        auto* message = box.findChild<CColorStatic*>(QStringLiteral("11003"));
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("设备中无心电监测文件"));
        // An empty button text keeps the layout's "取消".
        QCOMPARE(box.view().itemText(3), QStringLiteral("取消"));
        // A non-empty third argument replaces the text of button 3.
        CWarnDlg withButton(QStringLiteral("x"), QString(), QStringLiteral("确定"), 0);
        QCOMPARE(withButton.view().itemText(3), QStringLiteral("确定"));
    }

    // Each of the three ways to end the box, button 3, item 504 and Escape, must give 2.
    void warningBoxEndsWithTwo_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("button") << 3;
        QTest::newRow("close button") << 504;
        QTest::newRow("system close") << 0;
    }
    void warningBoxEndsWithTwo()
    {
        QFETCH(int, item);
        // Armed before run, because run returns only once the box has ended.
        whenBoxOpens([item](LayoutDialog& box) {
            // Row value 0 means no item is clicked: Escape stands for the system close.
            if (item == 0)
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                clickItem(box, item);
        });
        QCOMPARE(CWarnDlg::run(QStringLiteral("m"), QStringLiteral("t"), QString(), nullptr), 2);
    }

    void warningBoxClosesByItself()
    {
        QElapsedTimer clock;
        clock.start();
        // With time 1 and nothing armed to answer it, only the box's own timer can end it; 900 ms
        // rather than 1000 leaves room for timer slack.
        QCOMPARE(CWarnDlg::run(QStringLiteral("m"), QStringLiteral("t"), QString(), 1, nullptr), 2);
        QVERIFY(clock.elapsed() >= 900);
    }

    void warningBoxWithoutTimeStaysOpen()
    {
        bool stillOpenAfterASecond = false;
        whenBoxOpens([&stillOpenAfterASecond](LayoutDialog& box) {
            // Checks at 1200 ms, past the 1 s of the previous case, then clicks button 3 so that
            // run returns; the box is the context, so the shot is dropped if the box goes first.
            QTimer::singleShot(1200, &box, [&stillOpenAfterASecond, &box] {
                stillOpenAfterASecond = box.isVisible();
                clickItem(box, 3);
            });
        });
        QCOMPARE(CWarnDlg::run(QStringLiteral("m"), QStringLiteral("t"), QString(), 0, nullptr), 2);
        QVERIFY(stillOpenAfterASecond);
    }

    void confirmationBoxAnswers_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("result");
        // Only item 1 ("是") gives 1; "否", the close button and the system close all give 2.
        QTest::newRow("yes") << 1 << 1;
        QTest::newRow("no") << 2 << 2;
        QTest::newRow("close button") << 504 << 2;
        QTest::newRow("system close") << 0 << 2;
    }
    void confirmationBoxAnswers()
    {
        QFETCH(int, item);
        QFETCH(int, result);
        whenBoxOpens([item](LayoutDialog& box) {
            QCOMPARE(box.size(), QSize(400, 150));
            QCOMPARE(box.view().itemText(1), QStringLiteral("是"));
            QCOMPARE(box.view().itemText(2), QStringLiteral("否"));
            if (item == 0)
                box.close();
            else
                clickItem(box, item);
        });
        QCOMPARE(CSureDlg::run(QStringLiteral("是否绑定设备A1"), QStringLiteral("确认绑定")), result);
    }

    // Enter answers with the box's main button ("确定", "是") wherever the focus is.
    void enterPressesTheMainButton_data()
    {
        QTest::addColumn<bool>("confirmation");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("result");
        QTest::newRow("warning") << false << 0 << 2;
        QTest::newRow("warning, focus on its button") << false << 3 << 2;
        QTest::newRow("confirmation") << true << 0 << 1;
        QTest::newRow("confirmation, focus on 否") << true << 2 << 1;
    }
    void enterPressesTheMainButton()
    {
        QFETCH(bool, confirmation);
        QFETCH(int, focus);
        whenBoxOpens([focus](LayoutDialog& box) {
            // Focus 0 leaves the focus on the dialog itself; the other rows focus a button that is
            // not the main one.
            QWidget* target = focus != 0 ? box.view().item(focus) : &box;
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        const int result = confirmation ? CSureDlg::run(QStringLiteral("是否绑定设备A1"), QStringLiteral("确认绑定"))
                                        : CWarnDlg::run(QStringLiteral("m"), QStringLiteral("t"), QString(), nullptr);
        // Compares against the row's "result" column.
        QTEST(result, "result");
    }

    void prompterCarriesWorkerRequestsToTheGuiThread()
    {
        GuiPrompter prompter;
        QThread* gui = QThread::currentThread();
        QThread* boxThread = nullptr;
        QString shownTitle;
        // Records the thread that owns the box, to show the worker's request was carried to the
        // GUI thread.
        whenBoxOpens([&](LayoutDialog& box) {
            boxThread = box.thread();
            shownTitle = box.view().itemText(11000);
            clickItem(box, 1);
        });
        bool answer = false;
        std::atomic<bool> done{false};
        // The worker blocks in confirm until the box is answered; answer is read only after join,
        // which orders its write before the read.
        std::thread worker([&] {
            answer = prompter.confirm(Prompter::Text::of(QStringLiteral("继续？")), Prompter::Text::ofId(3028));
            done = true;
        });
        // QTRY keeps processing events while waiting, so the GUI thread can open the box the
        // worker asked for.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
        worker.join();
        QVERIFY(answer);
        QCOMPARE(boxThread, gui);
        // Title id 3028 resolves to this text, as prompterTexts also checks.
        QCOMPARE(shownTitle, QStringLiteral("确认加载数据"));
    }

    void prompterWarningFromAWorkerClosesByItself()
    {
        GuiPrompter prompter;
        int result = 0;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result =
                prompter.warn(Prompter::Text::ofId(4021), Prompter::Text::ofId(3000), Prompter::Text::ofId(2001), 500);
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
        worker.join();
        QCOMPARE(result, 2);
    }

    // A string the caller filled in is shown as filled in, not as the table's text with its placeholder.
    void prompterTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("shown");
        // Id only resolves to the table's text; literal only is shown as is; id 3013 with a
        // literal shows the literal.
        QTest::newRow("id") << 3028 << QString() << QStringLiteral("确认加载数据");
        QTest::newRow("literal") << 0 << QStringLiteral("继续？") << QStringLiteral("继续？");
        QTest::newRow("filled in") << 3013 << QStringLiteral("是否绑定设备QTR-1")
                                   << QStringLiteral("是否绑定设备QTR-1");
    }
    void prompterTexts()
    {
        QFETCH(int, id);
        QFETCH(QString, literal);
        QFETCH(QString, shown);
        QCOMPARE(GuiPrompter::resolve(Prompter::Text{id, literal}), shown);
    }

    void prompterOnTheGuiThreadRunsDirectly()
    {
        // On the GUI thread warn shows the box itself, and the armed poll runs inside that box's
        // modal loop.
        GuiPrompter prompter;
        QString button;
        whenBoxOpens([&button](LayoutDialog& box) {
            button = box.view().itemText(3);
            clickItem(box, 3);
        });
        QCOMPARE(prompter.warn(Prompter::Text::ofId(4002), Prompter::Text::ofId(3000), Prompter::Text::ofId(2001), 0),
                 2);
        // Button 3 shows the text of id 2001.
        QCOMPARE(button, QStringLiteral("确定"));
    }

    void longMessageWrapsInsideTheArea()
    {
        // 400 copies of one character in a 460×73 area, far more than one line holds.
        CColorStatic area;
        area.resize(460, 73);
        area.setText(QString(400, QChar(0x6CE2)));
        const QImage image = area.grab().toImage();
        // Text reaches the left part of the first and the last pixel rows' neighbourhood only when it
        // wrapped into many lines; nothing is drawn past the right edge (the image is the area).
        QCOMPARE(image.size(), QSize(460, 73));
        // Counts rows with a dark pixel in the leftmost 40 columns; more than 40 of 73 rows is
        // reached only with many wrapped lines.
        int darkRows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 40; ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++darkRows;
                    break;
                }
            }
        }
        QVERIFY(darkRows > 40);
    }

    void longMessageGrowsTheBox_data()
    {
        QTest::addColumn<bool>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("grows");
        // One line break plus a long line that must wrap.
        const QString reason = QStringLiteral("Download failed\nCannot reach the server 192.168.100.200:65535. Check the "
                                              "network connection, or the server address and port in the program's "
                                              "configuration.");
        QTest::newRow("warning, short") << false << QStringLiteral("设备中无心电监测文件") << false;
        QTest::newRow("warning, reason") << false << reason << true;
        QTest::newRow("warning, very long") << false << QString(600, QChar(0x6CE2)) << true;
        QTest::newRow("confirmation, short") << true << QStringLiteral("是否绑定设备A1") << false;
        QTest::newRow("confirmation, reason") << true << reason << true;
    }

    void longMessageGrowsTheBox()
    {
        QFETCH(bool, confirmation);
        QFETCH(QString, message);
        QFETCH(bool, grows);
        std::unique_ptr<LayoutDialog> box;
        if (confirmation)
            box = std::make_unique<CSureDlg>(message, QStringLiteral("t"), nullptr);
        else
            box = std::make_unique<CWarnDlg>(message, QStringLiteral("t"), QString(), 0);
        box->show();
        // Lets the layout grow the box before its height is read.
        QApplication::processEvents();
        QCOMPARE(box->height() > 150, grows);
        // Every line of the text lies inside its area.
        auto* area = box->findChild<CColorStatic*>(QStringLiteral("11003"));
        QVERIFY(area);
        // The wrapped text's height at the area's width must fit the area's height.
        QVERIFY(area->textHeight(area->width()) <= area->height());
        // The band and frame follow the window: the frame closes along the bottom edge and no line is
        // left across the middle where the box used to end.
        const QImage image = box->grab().toImage();
        // A pixel darker than 250 at the bottom middle shows the frame follows the new bottom
        // edge.
        QVERIFY(qGray(image.pixel(image.width() / 2, image.height() - 1)) < 250);
        if (grows)
            QCOMPARE(qGray(image.pixel(40, 149)), 255);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "test_messageboxes.moc"
