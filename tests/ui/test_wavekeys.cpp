/*
 * Writes a two-minute, eight-channel recording once, then before each test builds a fresh CPageEcg
 * inside a shown QDialog, opens the recording in it and waits until the wave control's view holds
 * data. Each test sends keys straight to the wave control and checks the view's position and zoom
 * step, the scroll bar, the run button's skin or the emitted signals. Because init rebuilds the
 * window, no position, zoom or play state carries over from one test to the next.
 */
#include "render/ecg/zoomsteps.h"
#include "support/ecgtestfile.h"
#include "support/recordingprompter.h"
#include "ui/ctrl/imgbutton.h"
#include "ui/ecg/pageecg.h"
#include "ui/ecg/wavectrl.h"
#include "ui/ecg/wavekeys.h"
#include "ui/kui/uiresources.h"

#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// The keys of the ECG view, pressed on the tab as a user does: they move through a two-minute
// recording, zoom, play, and Escape stays in the view.
class TestWaveKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void keyboardGoesToTheViewWhenARecordingOpens();
    void keysMove_data();
    void keysMove();
    void zoomKeys_data();
    void zoomKeys();
    void spacePlaysAndPauses();
    void escapeStaysInTheView();
    void ctrlGOpensTheGoToField();
    void keysWithoutRecordingDoNothing();

private:
    // Valid only after init has created m_page; every test reaches the view and its keys through
    // this.
    CWaveCtrl& wave() { return *m_page->waveCtrl(); }

    // Handed to each new page and cleared in init, so every test starts with an empty prompter.
    RecordingPrompter m_boxes;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<QDialog> m_window; // a dialog, as the main window is: Escape would end it
    // The layout puts the page under the dialog, so replacing m_window in init also destroys the
    // previous page.
    CPageEcg* m_page = nullptr;
};

void TestWaveKeys::initTestCase()
{
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    EcgTestFile file;
    // The file spans 120 seconds at 500 frames per second; the key rows below rely on these 500
    // samples per second.
    file.endTime = file.startTime + 120;
    // Each channel gets its own slope, folded into -200..199: frame 250 of channel 1 gives 500 %
    // 400 - 200 = -100.
    file.fill(500 * 120, 8, [](int f, int c) { return (f * (c + 1)) % 400 - 200; });
    m_path = m_dir.filePath(QStringLiteral("keys.rcd"));
    QVERIFY(file.write(m_path));
}

void TestWaveKeys::init()
{
    m_boxes.clear();
    m_window = std::make_unique<QDialog>();
    m_page = new CPageEcg(m_boxes);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_page);
    m_window->resize(1100, 700);
    m_window->show();
    // Key clicks and the focus check need the dialog to be the active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_page->openRecording(m_path);
    // The page may finish opening later than the call returns, so this polls for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(wave().view().data() != nullptr, 10000);
}

void TestWaveKeys::keyboardGoesToTheViewWhenARecordingOpens()
{
    QVERIFY(wave().hasFocus());
}

void TestWaveKeys::keysMove_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("expected"); // a sample position, or "screen", "last"
    // One second at 500 samples per second is 500 samples: 1000 + 500 = 1500.
    QTest::newRow("right: one second on") << int(Qt::Key_Right) << 1000 << "1500";
    QTest::newRow("left: one second back") << int(Qt::Key_Left) << 1000 << "500";
    // 200 - 500 would be negative, so the position stops at 0.
    QTest::newRow("left at the start") << int(Qt::Key_Left) << 200 << "0";
    QTest::newRow("page down: one screen") << int(Qt::Key_PageDown) << 0 << "screen";
    QTest::newRow("page up at the start") << int(Qt::Key_PageUp) << 100 << "0";
    QTest::newRow("end") << int(Qt::Key_End) << 0 << "last";
    QTest::newRow("home") << int(Qt::Key_Home) << 30000 << "0";
    QTest::newRow("right at the end") << int(Qt::Key_Right) << -1 << "last";
}

void TestWaveKeys::keysMove()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(QString, expected);
    const int last = wave().view().lastPosition();
    const int screen = wave().view().layout().samplesPerScreen;
    // Keeps the rows meaningful: a screen must be longer than the 1000 used as a start, and the
    // recording longer than a screen, so Page Down cannot reach the end.
    QVERIFY(screen > 1000 && last > screen);
    wave().moveTo(from < 0 ? last : from);
    QTest::keyClick(&wave(), Qt::Key(key));
    // Turns the row's text into a number, because the screen width and the last position are only
    // known once the recording is open.
    const int position = expected == QLatin1String("screen") ? screen
                         : expected == QLatin1String("last") ? last
                                                             : expected.toInt();
    QCOMPARE(wave().view().position(), position);
    // The scroll bar follows the keys.
    QCOMPARE(wave().horizontalScrollBar()->value(), position);
}

void TestWaveKeys::zoomKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("step");
    QTest::newRow("+") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << ZoomSteps::Default + 1;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << ZoomSteps::Default + 1;
    QTest::newRow("= (the + key without Shift)") << int(Qt::Key_Equal) << 0 << ZoomSteps::Default + 1;
    QTest::newRow("-") << int(Qt::Key_Minus) << 0 << ZoomSteps::Default - 1;
    // Ctrl+Minus must leave the zoom step unchanged.
    QTest::newRow("ctrl - is not a view key") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << ZoomSteps::Default;
}

void TestWaveKeys::zoomKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, step);
    wave().moveTo(7000);
    QTest::keyClick(&wave(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(wave().view().zoomStep(), step);
    // Zooming keeps the view at the sample it showed before the key was pressed.
    QCOMPARE(wave().view().position(), 7000);
}

void TestWaveKeys::spacePlaysAndPauses()
{
    // The run button is found by its object name; its skin shows whether playback is running.
    auto* run = m_page->findChild<CImgButton*>(QStringLiteral("3522"));
    QTest::keyClick(&wave(), Qt::Key_Space);
    QVERIFY(wave().playing());
    QCOMPARE(run->skin(), QStringLiteral("btnstop"));
    // Waits for playback to move the view past the start.
    QTRY_VERIFY(wave().view().position() > 0);
    QTest::keyClick(&wave(), Qt::Key_Space);
    QVERIFY(!wave().playing());
    QCOMPARE(run->skin(), QStringLiteral("btnrun"));
}

void TestWaveKeys::escapeStaysInTheView()
{
    QSignalSpy escaped(m_page->waveKeys(), &CWaveKeys::escapePressed);
    // QDialog would reject itself on Escape, so no rejected signal shows that the view handled the
    // key.
    QSignalSpy rejected(m_window.get(), &QDialog::rejected);
    QTest::keyClick(&wave(), Qt::Key_Escape);
    QCOMPARE(escaped.size(), 1);
    QCOMPARE(rejected.size(), 0);
    QVERIFY(m_window->isVisible());
}

void TestWaveKeys::ctrlGOpensTheGoToField()
{
    QTest::keyClick(&wave(), Qt::Key_G, Qt::ControlModifier);
    QLineEdit* field = m_page->goToField();
    QVERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("+1:00"));
    QTest::keyClick(field, Qt::Key_Return);
    // Starting from position 0, "+1:00" lands on 500 × 60 = 30000.
    QCOMPARE(wave().view().position(), 500 * 60);
    // Back in the view, the keys move on from there.
    QVERIFY(wave().hasFocus());
    QTest::keyClick(&wave(), Qt::Key_Right);
    // Focus returns to the view after Return, so Right adds 500 and gives 30500.
    QCOMPARE(wave().view().position(), 500 * 61);
}

void TestWaveKeys::keysWithoutRecordingDoNothing()
{
    // With no recording open, movement, zoom and play keys must leave the position at 0, the zoom
    // at its default step and playback stopped.
    m_page->closeRecording();
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Right, Qt::Key_Plus, Qt::Key_PageDown}) {
        QTest::keyClick(&wave(), key);
    }
    QCOMPARE(wave().view().position(), 0);
    QCOMPARE(wave().view().zoomStep(), ZoomSteps::Default);
    QTest::keyClick(&wave(), Qt::Key_Space);
    QVERIFY(!wave().playing());
}

QTEST_MAIN(TestWaveKeys)
#include "test_wavekeys.moc"
