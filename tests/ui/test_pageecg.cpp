/*
 * Drives the ECG tab through its public calls, through buttons found by numeric object names, and
 * through synthetic mouse, wheel and key events, then checks what the wave control, scroll bars,
 * library panel, scale bar, overview strip and prompter report. Before each test, init() points
 * the program folder at one temporary directory, deletes the settings file there and builds a
 * fresh page shown at 1100×700; the pixel coordinates used in later checks assume that size.
 * Recordings are written on the fly with EcgTestFile into the same folder and opened, and
 * openAndWait polls until the view holds data. Messages go to the RecordingPrompter member, whose
 * recorded requests and warning ids the tests compare. Analysis uses the real EcgAnalysisRun
 * unless a test installs its own starter.
 */
#include "core/analysis/ecganalysisrun.h"
#include "core/common/programpaths.h"
#include "core/ecg/dataprocess.h"
#include "core/recording/datahead.h"
#include "madeanalysis.h"
#include "render/ecg/ecgstyle.h"
#include "support/ecgtestfile.h"
#include "support/fakeanalysisrun.h"
#include "support/recordingfiles.h"
#include "support/recordingprompter.h"
#include "support/testpaths.h"
#include "ui/ctrl/imgbutton.h"
#include "ui/ecg/beatmarkbutton.h"
#include "ui/ecg/beatmarksetting.h"
#include "ui/ecg/overviewstrip.h"
#include "ui/ecg/pageecg.h"
#include "ui/ecg/paperscalebar.h"
#include "ui/ecg/recordinglibrarypanel.h"
#include "ui/ecg/wavectrl.h"
#include "ui/kui/uiresources.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

// Looks a CImgButton up by its object name, the decimal id; yields null when no child has that
// name, which is what itemsCarryTheirIds tests for.
CImgButton* button(CPageEcg& page, int id)
{
    return page.findChild<CImgButton*>(QString::number(id));
}

QString summary(CPageEcg& page)
{
    // The result is dereferenced directly, so callers rely on the label named "3527" existing, as
    // itemsCarryTheirIds verifies.
    return page.findChild<QLabel*>(QStringLiteral("3527"))->text();
}

// True once the view holds a recording; used as the wait condition after opening and as the
// emptiness check after closing or a failed open.
bool showsData(CPageEcg& page)
{
    return page.waveCtrl()->view().data() != nullptr;
}

// Builds a mouse event at a point in target's own coordinates, with the matching global position,
// and delivers it synchronously.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The held-buttons set is empty on release and holds the button otherwise. A move therefore
    // reports the button as held, while its own button field below is NoButton, as Qt reports
    // moves.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

// Drags over the view from `from` to `to` with a button (and modifiers).
void dragOver(CWaveCtrl& wave, QPointF from, QPointF to, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Press, a move to the midpoint, a move to the end, then release, so the control sees an
    // intermediate move before the final one.
    sendMouse(wave.viewport(), QEvent::MouseButtonPress, from, button, modifiers);
    sendMouse(wave.viewport(), QEvent::MouseMove, (from + to) / 2, button, modifiers);
    sendMouse(wave.viewport(), QEvent::MouseMove, to, button, modifiers);
    sendMouse(wave.viewport(), QEvent::MouseButtonRelease, to, button, modifiers);
}

} // namespace

// Qt Test object whose private slots are the test functions and whose private helpers build pages
// and recordings in the shared temporary folder.
class TestPageEcg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void itemsCarryTheirIds();
    void openShowsSummaryAndTraces();
    void summaryInEachLanguage_data();
    void summaryInEachLanguage();
    void buttonsAreDrawnFromTheirSkins();
    void unusableRecordingSaysWhy_data();
    void unusableRecordingSaysWhy();
    void runWithoutRecordingStartsNothing();
    void runPlaysAndStops();
    void zoomButtonsStopAtTheEnds();
    void replacedWhileLoadingShowsOnlyTheNewRecording();
    void closeEmptiesTheTab();
    void draggingMovesThePaper();
    void wheelWithoutRecordingMovesNothing();
    void wheelStopsAtTheBottomOfTheStack();
    void libraryRowsOpenRecordings();
    void libraryFoldsAwayAndStaysSo();
    void paperControlsSetTheScale();
    void goToOutsideTheRecordingSaysSo();
    void exportWritesTheScreen_data();
    void exportWritesTheScreen();
    void exportThatCannotBeWrittenSaysSo();
    void openingStartsTheAnalysisAndClosingCancelsIt();
    void beatsAreMarkedWhereTheTraceShowsThem();
    void overviewClickShowsThatMoment();
    void caliperMeasuresTheTrace();
    void caliperStaysUntilCleared();
    void beatMarkChoiceIsKept();

private:
    // Opens a file and blocks until the view shows data, failing after ten seconds.
    void openAndWait(const QString& path);
    // Writes a 500-frames-per-second, eight-channel recording and returns its path, or an empty
    // string if writing failed.
    QString writeRecording(const QString& name, qint32 startTime, int seconds);
    // Replaces the page with a newly built, sized and shown one, without clearing settings, so the
    // tests can see what a new tab reads back.
    void rebuildPage();
    std::unique_ptr<CPageEcg> newPage();

    // Passed by reference to every page; declared before m_page, so it is built before the page
    // and destroyed after it.
    RecordingPrompter m_boxes;
    std::unique_ptr<CPageEcg> m_page;
    // One folder for the whole run, because the test object is created once. It holds the program
    // folder, the settings file, the analysis cache and every recording written, and files from
    // one test remain there for later ones.
    QTemporaryDir m_dir;
};

// Builds a page on the shared prompter with the real analysis starter; sizing and showing are left
// to the caller.
std::unique_ptr<CPageEcg> TestPageEcg::newPage()
{
    // Each call gives a separate page; assigning it to m_page destroys the previous one.
    auto page = std::make_unique<CPageEcg>(m_boxes);
    // The real analysis, with its cache in the test's folder.
    page->setAnalysisStarter(
        [this](const QString& path) { return EcgAnalysisRun::start(path, m_dir.filePath(QStringLiteral("cache"))); });
    return page;
}

// Qt Test calls this before each test function.
void TestPageEcg::init()
{
    // Settings that a test changed (paper, leads, library) do not carry over to the next.
    ProgramPaths::instance().setProgramDir(m_dir.path() + QLatin1Char('/'));
    // Deleting the settings file resets stored paper speed, gain, leads, library folding and
    // similar choices.
    QFile::remove(ProgramPaths::instance().configDir() + QStringLiteral("MOVIRA.ini"));
    // Language "0" is the one whose texts the Simplified Chinese rows expect; most checks below
    // compare those texts.
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    // Forgets prompts recorded by the previous test, so counts such as requests().size() start at
    // zero.
    m_boxes.clear();
    m_page = newPage();
    // The drag, wheel, beat and caliper checks use fixed pixel positions that assume this size.
    m_page->resize(1100, 700);
    m_page->show();
}

void TestPageEcg::openAndWait(const QString& path)
{
    // openRecording returns before the data appears, so the wait has to poll.
    m_page->openRecording(path);
    QTRY_VERIFY_WITH_TIMEOUT(showsData(*m_page), 10000);
}

void TestPageEcg::itemsCarryTheirIds()
{
    // Ids 3520 through 3526 must each name a CImgButton; 3527 names the summary label and 3000 the
    // wave control.
    for (const int id : {3520, 3521, 3522, 3523, 3524, 3525, 3526}) {
        QVERIFY2(button(*m_page, id), qPrintable(QString::number(id)));
    }
    QVERIFY(m_page->findChild<QLabel*>(QStringLiteral("3527")));
    QCOMPARE(m_page->waveCtrl()->objectName(), QStringLiteral("3000"));
    // A fresh tab shows the run skin; runPlaysAndStops checks that it switches to the stop skin.
    QCOMPARE(button(*m_page, 3522)->skin(), QStringLiteral("btnrun"));
}

void TestPageEcg::openShowsSummaryAndTraces()
{
    REQUIRE_FIXTURES();
    openAndWait(TestPaths::fixture(QStringLiteral("ecg/real12-8stored.rcd")));
    const QString start = QDateTime::fromSecsSinceEpoch(1718000000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The summary joins file name, lead count, start time in local time and duration, separated by
    // three spaces; this file lasts 38 s.
    QCOMPARE(summary(*m_page), QStringLiteral("数据文件名：real12-8stored.rcd   12 导联   %1   00:00:38").arg(start));
    CWaveCtrl& wave = *m_page->waveCtrl();
    QCOMPARE(wave.view().zoomLabel(), QStringLiteral("1x"));
    // The horizontal range is in samples; the page step equals one screen of samples.
    QCOMPARE(wave.horizontalScrollBar()->maximum(), 19200);
    QCOMPARE(wave.horizontalScrollBar()->pageStep(), wave.view().layout().samplesPerScreen);
    // The bar ends where the bottom of the lead stack meets the bottom of the view.
    QCOMPARE(wave.verticalScrollBar()->maximum(), wave.view().layout().imageHeight - wave.view().layout().height);
    QCOMPARE(wave.verticalScrollBar()->pageStep(), wave.view().layout().height);
    // Counts pixels in the trace colour over the whole control. OR-ing in 0xFF000000 makes every
    // pixel opaque, so alpha plays no part in the comparison.
    const QImage shot = wave.grab().toImage();
    int trace = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            trace += (shot.pixel(x, y) | 0xFF000000u) == EcgStyle::Trace ? 1 : 0;
        }
    }
    QVERIFY2(trace > 1000, qPrintable(QString::number(trace)));
}

void TestPageEcg::summaryInEachLanguage_data()
{
    // Columns: language id as given to UiResources, duration in seconds, and the expected summary
    // with %1 for the start time.
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint32>("seconds");
    QTest::addColumn<QString>("expected");
    // 90061 s is 86400 + 3600 + 60 + 1, shown as one day and 01:01:01.
    QTest::newRow("Simplified Chinese") << QStringLiteral("0") << 90061
                                        << QStringLiteral("数据文件名：lang.rcd   12 导联   %1   1天 01:01:01");
    QTest::newRow("English") << QStringLiteral("1") << 90061
                             << QStringLiteral("Data file: lang.rcd   12 leads   %1   1d 01:01:01");
    // 3661 s is under a day, so the duration has no day part.
    QTest::newRow("Traditional Chinese") << QStringLiteral("2") << 3661
                                         << QStringLiteral("資料檔名：lang.rcd   12 導聯   %1   01:01:01");
}

void TestPageEcg::summaryInEachLanguage()
{
    QFETCH(QString, language);
    QFETCH(qint32, seconds);
    QFETCH(QString, expected);
    // Loaded before newPage, because a tab takes its texts when it is built.
    UiResources::instance().load(language, QStringLiteral("zh_CN"));
    m_page = newPage(); // the tab takes its texts when it is built, as after a rebuild
    m_page->resize(1100, 700);
    m_page->show();
    EcgTestFile file;
    // Duration comes from the header's end time minus start time, not from the number of samples.
    file.endTime = file.startTime + seconds;
    // 100 frames on 8 channels, each sample equal to its frame index.
    file.fill(100, 8, [](int f, int) { return f; });
    const QString path = m_dir.filePath(QStringLiteral("lang.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    // The expected start is formatted from the file's own start time, so the check holds in any
    // time zone.
    const QString start = QDateTime::fromSecsSinceEpoch(file.startTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(summary(*m_page), expected.arg(start));
}

void TestPageEcg::buttonsAreDrawnFromTheirSkins()
{
    // Each button id paired with the skin it must carry.
    const std::pair<int, const char*> skins[] = {{3520, "btnopen"},  {3521, "btnclose"}, {3522, "btnrun"},
                                                 {3523, "btnleft"},  {3524, "btnright"}, {3525, "btnenlarge"},
                                                 {3526, "btnnarrow"}};
    // Raw ARGB bytes of each skin picture; identical pictures collapse into one entry.
    QSet<QByteArray> faces;
    for (const auto& [id, skin] : skins) {
        CImgButton* item = button(*m_page, id);
        QVERIFY2(item, skin);
        QCOMPARE(item->skin(), QString::fromLatin1(skin));
        QVERIFY2(UiResources::instance().skins().contains(item->skin()), skin);
        // The button is sized to its skin's pixmap.
        QCOMPARE(item->size(), UiResources::instance().skins().size(item->skin()));
        // What is on screen is the skin's picture, not a text face.
        const QImage shown = item->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage picture =
            UiResources::instance().skins().pixmap(item->skin()).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), picture.size());
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Where the skin is opaque the button shows it (the corners show the band behind).
                if (qAlpha(picture.pixel(x, y)) == 255 && shown.pixel(x, y) != picture.pixel(x, y)) {
                    QFAIL(qPrintable(QStringLiteral("%1 differs at %2,%3").arg(QLatin1String(skin)).arg(x).arg(y)));
                }
            }
        }
        QVERIFY(item->text().isEmpty());
        faces.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
    }
    // Seven distinct entries means no two buttons share a picture.
    QCOMPARE(faces.size(), 7); // every button has a face of its own
    // The run button swaps to this skin while playing, so it must exist too.
    QVERIFY(UiResources::instance().skins().contains(QStringLiteral("btnstop")));
}

void TestPageEcg::unusableRecordingSaysWhy_data()
{
    // Columns: language id, the kind of damage to produce, and the exact message expected.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rate zh-CN")
        << QStringLiteral("0") << QStringLiteral("rate")
        << QStringLiteral("无法显示心电数据文件 bad.rcd。\n文件头无效：这不是心电数据文件，或文件已损坏。");
    QTest::newRow("rate en") << QStringLiteral("1") << QStringLiteral("rate")
                             << QStringLiteral(
                                    "bad.rcd cannot be shown.\nIts header is not valid: not an ECG recording, "
                                    "or damaged.");
    QTest::newRow("rate zh-TW")
        << QStringLiteral("2") << QStringLiteral("rate")
        << QStringLiteral("無法顯示心電資料檔案 bad.rcd。\n檔案標頭無效：這不是心電資料檔案，或檔案已損壞。");
    QTest::newRow("missing") << QStringLiteral("0") << QStringLiteral("missing")
                             << QStringLiteral(
                                    "无法显示心电数据文件 bad.rcd。\n文件无法打开，可能已被移走或没有读取权限。");
    QTest::newRow("short") << QStringLiteral("0") << QStringLiteral("short")
                           << QStringLiteral("无法显示心电数据文件 bad.rcd。\n文件太短，不是完整的心电数据文件。");
    QTest::newRow("no leads") << QStringLiteral("0") << QStringLiteral("no leads")
                              << QStringLiteral("无法显示心电数据文件 bad.rcd。\n文件中没有导联数据。");
}

void TestPageEcg::unusableRecordingSaysWhy()
{
    QFETCH(QString, language);
    QFETCH(QString, damage);
    QFETCH(QString, expected);
    UiResources::instance().load(language, QStringLiteral("zh_CN"));
    const QString path = m_dir.filePath(QStringLiteral("bad.rcd"));
    // Removing the file first means the "missing" row finds nothing, and other rows start without
    // a leftover from an earlier row.
    QFile::remove(path);
    EcgTestFile file;
    if (damage == QLatin1String("rate")) {
        // A sampling rate of 20000 must be refused as an invalid header, in each of the three
        // languages.
        file.samplingRate = 20000;
        file.fill(600, 8, [](int f, int) { return f; });
    } else if (damage == QLatin1String("no leads")) {
        // Twelve '0' flags enable no lead, which must give the "no leads" message; compare
        // "100000000000" in the replacement test, which shows one lead.
        file.flags = QByteArray(12, '0');
        file.fill(10, 1, [](int, int) { return 0; });
    }
    // "short" writes 100 zero bytes; "missing" writes nothing at all.
    if (damage == QLatin1String("short"))
        QVERIFY(RecordingFiles::write(path, QByteArray(100, '\0')));
    else if (damage != QLatin1String("missing"))
        QVERIFY(file.write(path));
    m_page->openRecording(path);
    // The message comes asynchronously, and there must be exactly one.
    QTRY_COMPARE(m_boxes.requests().size(), 1);
    const RecordingPrompter::Request box = m_boxes.requests().constFirst();
    QCOMPARE(box.message.literal, expected);
    QCOMPARE(box.title, Prompter::Text::ofId(Prompter::kTitleNotice));
    // A refused file leaves the view and the summary empty.
    QVERIFY(!showsData(*m_page));
    // The tab names no recording it does not show.
    QCOMPARE(summary(*m_page), QString());
    // Puts the default language back for the tests that follow.
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
}

void TestPageEcg::runWithoutRecordingStartsNothing()
{
    // Run with nothing open must neither start playback nor swap the skin.
    button(*m_page, 3522)->click();
    QCOMPARE(button(*m_page, 3522)->skin(), QStringLiteral("btnrun"));
    QVERIFY(!m_page->waveCtrl()->playing());
}

void TestPageEcg::runPlaysAndStops()
{
    EcgTestFile file;
    // 60000 frames, 120 s at 500 Hz, with a sawtooth whose height grows with the channel number.
    file.fill(60000, 8, [](int f, int c) { return (f % 500) * (c + 1); });
    const QString path = m_dir.filePath(QStringLiteral("play.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    button(*m_page, 3522)->click();
    QCOMPARE(button(*m_page, 3522)->skin(), QStringLiteral("btnstop"));
    QVERIFY(m_page->waveCtrl()->playing());
    // Playback advances the position; waiting for 100 samples shows that it moved on its own.
    QTRY_VERIFY(m_page->waveCtrl()->view().position() >= 100);
    // The horizontal scroll bar follows the playing position.
    QCOMPARE(m_page->waveCtrl()->horizontalScrollBar()->value(), m_page->waveCtrl()->view().position());
    button(*m_page, 3522)->click();
    QCOMPARE(button(*m_page, 3522)->skin(), QStringLiteral("btnrun"));
    QVERIFY(!m_page->waveCtrl()->playing());
}

void TestPageEcg::zoomButtonsStopAtTheEnds()
{
    EcgTestFile file;
    file.fill(6000, 8, [](int f, int) { return f % 100; });
    const QString path = m_dir.filePath(QStringLiteral("zoom.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    // Six zoom-in clicks reach the upper bound, step 14, labelled 5x.
    for (int i = 0; i < 6; ++i) {
        button(*m_page, 3525)->click();
    }
    QCOMPARE(m_page->waveCtrl()->view().zoomStep(), 14);
    QCOMPARE(m_page->waveCtrl()->view().zoomLabel(), QStringLiteral("5x"));
    // Ten zoom-out clicks are more than enough to reach the lower bound, step 6.
    for (int i = 0; i < 10; ++i) {
        button(*m_page, 3526)->click();
    }
    QCOMPARE(m_page->waveCtrl()->view().zoomStep(), 6);
}

void TestPageEcg::replacedWhileLoadingShowsOnlyTheNewRecording()
{
    EcgTestFile big;
    // 1.5 million frames so that loading the first file is still under way when the second is
    // requested.
    big.fill(1500000, 8, [](int f, int c) { return f ^ c; });
    const QString first = m_dir.filePath(QStringLiteral("first.rcd"));
    QVERIFY(big.write(first));
    EcgTestFile small;
    // Only the first lead flag is set, so the second file shows one lead.
    small.flags = QByteArrayLiteral("100000000000");
    small.fill(3000, 1, [](int f, int) { return f % 50; });
    const QString second = m_dir.filePath(QStringLiteral("second.rcd"));
    QVERIFY(small.write(second));

    m_page->openRecording(first);
    m_page->openRecording(second);
    QTRY_VERIFY(showsData(*m_page));
    // Gives a late-finishing first load time to reach the view before the checks run.
    QTest::qWait(300);
    QCOMPARE(m_page->reader()->fileName(), QStringLiteral("second.rcd"));
    // View and reader must both refer to the second recording, not to a mix of the two.
    QCOMPARE(m_page->waveCtrl()->view().data(), m_page->reader()->recording());
    QCOMPARE(m_page->waveCtrl()->view().data()->info().displayedLeadCount, 1);
    // Shorter than one screen: paging and dragging keep the position at 0.
    button(*m_page, 3524)->click();
    QCOMPARE(m_page->waveCtrl()->view().position(), 0);
}

// Closing while playing: playback stops, the run skin returns, the reader goes away and the scroll
// range drops to 0.
void TestPageEcg::closeEmptiesTheTab()
{
    EcgTestFile file;
    file.fill(6000, 8, [](int f, int) { return f % 100; });
    const QString path = m_dir.filePath(QStringLiteral("close.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    button(*m_page, 3522)->click();
    button(*m_page, 3521)->click();
    QVERIFY(!m_page->reader());
    QVERIFY(!showsData(*m_page));
    QVERIFY(summary(*m_page).isEmpty());
    QVERIFY(!m_page->waveCtrl()->playing());
    QCOMPARE(button(*m_page, 3522)->skin(), QStringLiteral("btnrun"));
    QCOMPARE(m_page->waveCtrl()->horizontalScrollBar()->maximum(), 0);
}

void TestPageEcg::draggingMovesThePaper()
{
    EcgTestFile file;
    file.fill(60000, 8, [](int f, int) { return f % 300; });
    const QString path = m_dir.filePath(QStringLiteral("drag.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    QWidget* viewport = m_page->waveCtrl()->viewport();
    // Unlike sendMouse, the held buttons are passed in, so the release and the following move can
    // report none.
    const auto send = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // Pressing at (500,300) starts a paper drag with the left button.
    send(QEvent::MouseButtonPress, QPointF(500, 300), Qt::LeftButton);
    // 100 pixels to the left at 0.2 pixels per sample: 500 samples later; 40 pixels up: 40 pixels down the stack.
    send(QEvent::MouseMove, QPointF(400, 260), Qt::LeftButton);
    QCOMPARE(m_page->waveCtrl()->view().position(), 500);
    QCOMPARE(m_page->waveCtrl()->view().verticalOffset(), 40);
    QCOMPARE(m_page->waveCtrl()->horizontalScrollBar()->value(), 500);
    // After release, a further move must not drag: the position stays at 500.
    send(QEvent::MouseButtonRelease, QPointF(400, 260), Qt::NoButton);
    send(QEvent::MouseMove, QPointF(300, 260), Qt::NoButton);
    QCOMPARE(m_page->waveCtrl()->view().position(), 500);
}

void TestPageEcg::wheelWithoutRecordingMovesNothing()
{
    CWaveCtrl& wave = *m_page->waveCtrl();
    // One wheel notch (angle delta 120) over the view with no recording open.
    QWheelEvent wheel(QPointF(50, 50), wave.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(wave.viewport(), &wheel);
    // With nothing loaded, the vertical offset stays at 0.
    QCOMPARE(wave.view().verticalOffset(), 0);
    QVERIFY(!showsData(*m_page));
}

void TestPageEcg::wheelStopsAtTheBottomOfTheStack()
{
    EcgTestFile file;
    file.fill(6000, 8, [](int f, int) { return f % 100; });
    const QString path = m_dir.filePath(QStringLiteral("wheel.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    CWaveCtrl& wave = *m_page->waveCtrl();
    // Sends one event of ±120 per notch, its sign taken from notches.
    const auto turn = [&wave](int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent wheel(QPointF(50, 50), wave.mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(wave.viewport(), &wheel);
        }
    };
    const WaveLayout& layout = wave.view().layout();
    // Turned towards the user (negative delta) the stack scrolls down.
    turn(-100);
    // The last lead's row ends at the bottom of the view, and the bar sits at its end with it.
    QCOMPARE(wave.view().verticalOffset(), layout.imageHeight - layout.height);
    QCOMPARE(wave.verticalScrollBar()->value(), wave.view().verticalOffset());
    QCOMPARE(wave.verticalScrollBar()->maximum(), wave.view().verticalOffset());
    // The middle column of the viewport at the bottom of the stack must still cross a trace, so
    // the last lead is drawn.
    const QImage shot = wave.viewport()->grab().toImage();
    int trace = 0;
    for (int y = 0; y < shot.height(); ++y) {
        trace += (shot.pixel(shot.width() / 2, y) | 0xFF000000u) == EcgStyle::Trace ? 1 : 0;
    }
    QVERIFY(trace > 0);
    turn(1);
    // One notch back up moves the stack by exactly 120 pixels.
    QCOMPARE(wave.view().verticalOffset(), layout.imageHeight - layout.height - 120);
    // Turning far the other way stops at the top, offset 0.
    turn(100);
    QCOMPARE(wave.view().verticalOffset(), 0);
    QCOMPARE(wave.verticalScrollBar()->value(), 0);
}

QString TestPageEcg::writeRecording(const QString& name, qint32 startTime, int seconds)
{
    EcgTestFile file;
    file.startTime = startTime;
    file.endTime = startTime + seconds;
    // 500 frames per second for the given length. Channels are shifted by 37 frames each and the
    // values lie between -150 and 149.
    file.fill(500 * seconds, 8, [](int f, int c) { return (f + 37 * c) % 300 - 150; });
    const QString path = m_dir.filePath(name);
    // An empty path lets callers check the write before opening.
    return file.write(path) ? path : QString();
}

void TestPageEcg::rebuildPage()
{
    m_page = newPage();
    m_page->resize(1100, 700);
    m_page->show();
}

// The library's rows, newest first as the catalogue gives them, narrowed by a name or a date, open
// with Enter (in the list or in the filter) or a double click.
void TestPageEcg::libraryRowsOpenRecordings()
{
    const QString older = writeRecording(QStringLiteral("older.rcd"), 1718000000, 30);
    const QString newer = writeRecording(QStringLiteral("newer.rcd"), 1718100000, 30);
    QVERIFY(!older.isEmpty() && !newer.isEmpty());
    // Status 2 must read as uploaded and status 0 as not uploaded; the 90061 s duration reads as
    // one day 01:01:01.
    DataFileInformation first;
    first.m_personName = QStringLiteral("李雷");
    first.m_startTime = QStringLiteral("2024-06-11 11:46:40");
    first.m_duration = 30;
    first.m_status = 2;
    first.m_localPath = newer;
    DataFileInformation second;
    second.m_personName = QStringLiteral("陈梅");
    second.m_startTime = QStringLiteral("2024-06-10 08:13:20");
    second.m_duration = 90061;
    second.m_status = 0;
    second.m_localPath = older;
    CRecordingLibraryPanel& library = *m_page->library();
    // Given newest first, and the rows keep that order: row 0 is 李雷.
    library.setRecords({first, second});
    QTableView& list = *library.list();
    QCOMPARE(library.visibleRows(), 2);
    QCOMPARE(list.model()->index(0, CRecordingLibraryPanel::Subject).data().toString(), QStringLiteral("李雷"));
    QCOMPARE(list.model()->index(1, CRecordingLibraryPanel::Duration).data().toString(),
             QStringLiteral("1天 01:01:01"));
    QCOMPARE(list.model()->index(0, CRecordingLibraryPanel::Upload).data().toString(), QStringLiteral("已上传"));
    QCOMPARE(list.model()->index(1, CRecordingLibraryPanel::Upload).data().toString(), QStringLiteral("未上传"));
    // No quality is set, so that column stays empty.
    QVERIFY(list.model()->index(0, CRecordingLibraryPanel::Quality).data().toString().isEmpty());

    // A date narrows the rows to that day; Enter in the field opens what is left.
    QTest::keyClicks(library.filterField(), QStringLiteral("2024-06-10"));
    QCOMPARE(library.visibleRows(), 1);
    QTest::keyClick(library.filterField(), Qt::Key_Return);
    QTRY_VERIFY(showsData(*m_page));
    QCOMPARE(m_page->reader()->path(), older);
    // The sheet header begins with the subject's name, here two characters.
    QCOMPARE(m_page->sheet().header.left(2), QStringLiteral("陈梅"));

    // A name (typed through an input method: the test sets the text) and a double click on its row.
    library.filterField()->setText(QStringLiteral("李"));
    QCOMPARE(library.visibleRows(), 1);
    // Column 1 of the single remaining row; its centre is the click target.
    const QRect row = list.visualRect(list.model()->index(0, 1));
    // A double click as the window system delivers it: a click, then the second press as a double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTRY_COMPARE(m_page->reader()->path(), newer);

    // Enter on a row chosen in the list.
    library.filterField()->clear();
    list.setCurrentIndex(list.model()->index(1, 0));
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    QTRY_COMPARE(m_page->reader()->path(), older);
    QTRY_VERIFY(showsData(*m_page));

    // Nothing is left by a filter that matches no name or date.
    library.filterField()->setText(QStringLiteral("王"));
    QCOMPARE(library.visibleRows(), 0);
    QTest::keyClick(library.filterField(), Qt::Key_Return);
    QCOMPARE(m_page->reader()->path(), older);
}

void TestPageEcg::libraryFoldsAwayAndStaysSo()
{
    auto* toggle = m_page->findChild<QToolButton*>(QStringLiteral("ecgLibraryToggle"));
    // The library starts unfolded, with its toggle checked.
    QVERIFY(toggle && toggle->isChecked());
    QVERIFY(m_page->library()->isVisible());
    // The wave control's width while the library shares the row.
    const int narrow = m_page->waveCtrl()->width();
    toggle->click();
    QVERIFY(!m_page->library()->isVisible());
    // The trace takes the room.
    QTRY_VERIFY(m_page->waveCtrl()->width() > narrow);
    // A rebuilt tab reads the folded state back and keeps the library hidden.
    rebuildPage();
    QVERIFY(!m_page->library()->isVisible());
    QVERIFY(!m_page->findChild<QToolButton*>(QStringLiteral("ecgLibraryToggle"))->isChecked());
    // Unfolding through showLibrary is also stored, so the next tab shows it again.
    m_page->showLibrary(true);
    rebuildPage();
    QVERIFY(m_page->library()->isVisible());
}

// Speed and gain set separately, the leads chosen, and all of it kept for the next start.
void TestPageEcg::paperControlsSetTheScale()
{
    openAndWait(writeRecording(QStringLiteral("scale.rcd"), 1718000000, 120));
    CWaveCtrl& wave = *m_page->waveCtrl();
    // The view's scales at the default paper settings, before any control is changed.
    const int standard = wave.view().layout().samplesPerScreen;
    const double perSecond = wave.view().pixelsPerSecond();
    const double perMillivolt = wave.view().pixelsPerMillivolt();
    CPaperScaleBar& bar = *m_page->scaleBar();
    // Going to 50 mm/s doubles pixels per second and halves samples per screen, give or take one
    // for rounding, while gain stays as it was.
    bar.speedBox()->setCurrentIndex(bar.speedBox()->findData(50.0));
    QVERIFY(std::abs(wave.view().layout().samplesPerScreen - standard / 2) <= 1);
    QCOMPARE(wave.view().pixelsPerSecond(), 2 * perSecond);
    QCOMPARE(wave.view().pixelsPerMillivolt(), perMillivolt);
    // 5 mm/mV halves pixels per millivolt and leaves the speed alone.
    bar.gainBox()->setCurrentIndex(bar.gainBox()->findData(5.0));
    QCOMPARE(wave.view().pixelsPerMillivolt(), perMillivolt / 2);
    QCOMPARE(wave.view().pixelsPerSecond(), 2 * perSecond);
    // The recording shows eight stored leads and four computed ones: twelve to choose from.
    QCOMPARE(bar.leadBox()->count(), 3 + 1 + 12);
    bar.leadBox()->setCurrentIndex(bar.leadBox()->findData(QStringLiteral("chest")));
    // The chest choice shows lead rows 6 through 11.
    QCOMPARE(wave.view().leadRows(), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    // Zoomed, the controls say what the screen shows.
    button(*m_page, 3525)->click();
    // At 2x zoom, the 50 mm/s and 5 mm/mV set on the controls show on screen as 100 mm/s and 10
    // mm/mV.
    QCOMPARE(bar.onScreenLabel()->text(), QStringLiteral("屏幕上 100 mm/s, 10 mm/mV (2x)"));
    button(*m_page, 3526)->click();
    // Back at 1x the on-screen label is empty.
    QVERIFY(bar.onScreenLabel()->text().isEmpty());

    // A new tab reads back speed, gain and lead choice, and applies them when the same file is
    // opened again.
    rebuildPage();
    CPaperScaleBar& again = *m_page->scaleBar();
    QCOMPARE(again.mmPerSecond(), 50.0);
    QCOMPARE(again.mmPerMillivolt(), 5.0);
    QCOMPARE(again.leads().key(), QStringLiteral("chest"));
    openAndWait(m_dir.filePath(QStringLiteral("scale.rcd")));
    QCOMPARE(m_page->waveCtrl()->view().leadRows(), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    QCOMPARE(m_page->waveCtrl()->view().pixelsPerSecond(), 2 * perSecond);
}

void TestPageEcg::goToOutsideTheRecordingSaysSo()
{
    openAndWait(writeRecording(QStringLiteral("goto.rcd"), 1718000000, 60));
    // A known position from which the refused jump must not move the view.
    m_page->waveCtrl()->moveTo(1000);
    // "+2:00" lies beyond a 60 s recording, so warning 4816 appears and the position stays at
    // 1000.
    m_page->goTo(QStringLiteral("+2:00"));
    QCOMPARE(m_boxes.warningIds(), QList<int>{4816});
    QCOMPARE(m_boxes.requests().first().message.literal, QStringLiteral("“+2:00”不是记录内的时间。"));
    QCOMPARE(m_page->waveCtrl()->view().position(), 1000);
    // The clock time of the start plus 30 s.
    m_page->goTo(QDateTime::fromSecsSinceEpoch(1718000030).toString(QStringLiteral("HH:mm:ss")));
    QCOMPARE(m_page->waveCtrl()->view().position(), 15000);
}

void TestPageEcg::exportWritesTheScreen_data()
{
    // Columns: output file name and the leading bytes its format must start with.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("signature");
    QTest::newRow("pdf") << "screen.pdf" << QByteArray("%PDF-");
    // The upper-case extension checks that the format is picked regardless of the extension's
    // case.
    QTest::newRow("png") << "screen.PNG" << QByteArray("\x89PNG\r\n\x1a\n");
}

void TestPageEcg::exportWritesTheScreen()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, signature);
    openAndWait(writeRecording(QStringLiteral("export.rcd"), 1718000000, 60));
    const QString path = m_dir.filePath(name);
    // Removing the file first means an old one cannot pass the signature check.
    QFile::remove(path);
    m_page->exportScreen(path);
    // A successful export reports warning 4823; a failed one reports 4824.
    QCOMPARE(m_boxes.warningIds(), QList<int>{4823});
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(signature.size()) == signature);
    // No file with the ".part" suffix may be left beside the output.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    // At default settings the header names the file, 25 mm/s, 10 mm/mV and all leads.
    const QString header = m_page->sheet().header;
    QVERIFY2(header.contains(QStringLiteral("export.rcd")) && header.contains(QStringLiteral("25 mm/s"))
                 && header.contains(QStringLiteral("10 mm/mV")) && header.contains(QStringLiteral("全部导联")),
             qPrintable(header));
}

void TestPageEcg::exportThatCannotBeWrittenSaysSo()
{
    openAndWait(writeRecording(QStringLiteral("unwritable.rcd"), 1718000000, 60));
    // The folder does not exist, so nothing can be written and 4824 is reported.
    const QString path = m_dir.filePath(QStringLiteral("no such folder/screen.pdf"));
    m_page->exportScreen(path);
    QCOMPARE(m_boxes.warningIds(), QList<int>{4824});
    QVERIFY(!QFile::exists(path));
    // Nothing open: nothing to export.
    m_boxes.clear();
    m_page->closeRecording();
    m_page->exportScreen(m_dir.filePath(QStringLiteral("empty.pdf")));
    QCOMPARE(m_boxes.warningIds(), QList<int>{4824});
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("empty.pdf"))));
}

void TestPageEcg::openingStartsTheAnalysisAndClosingCancelsIt()
{
    EcgTestFile file;
    // 30000 frames with a 10-frame pulse every 400 frames.
    file.fill(30000, 8, [](int f, int) { return f % 400 < 10 ? 500 : 0; });
    const QString path = m_dir.filePath(QStringLiteral("analysed.rcd"));
    QVERIFY(file.write(path));
    QStringList started;
    std::shared_ptr<FakeAnalysisRun> run = FakeAnalysisRun::create();
    // The fake run is given a finished result before the file is opened, so the page receives it
    // at once.
    run->publish(MadeAnalysis::regular(30000, 500, 400), 1.0, true);
    // Replaces init's real starter; the lambda captures the locals by reference, and they outlive
    // the page's use in this test.
    m_page->setAnalysisStarter([&](const QString& analysed) {
        started << analysed;
        return run;
    });
    openAndWait(path);
    // Opening calls the starter exactly once, with the opened path.
    QCOMPARE(started, QStringList{path});
    // The overview strip and the wave overlay hold the same snapshot the run published.
    QCOMPARE(m_page->overview()->result(), run->snapshot());
    QCOMPARE(m_page->waveCtrl()->overlay().analysis(), run->snapshot());
    button(*m_page, 3521)->click();
    // Closing cancels the run and clears both holders of its result.
    QVERIFY(run->cancelled());
    QVERIFY(!m_page->waveCtrl()->overlay().analysis());
    QVERIFY(!m_page->overview()->result());
}

// The analysis finds the beats in the file; the marks sit on the R peaks the view draws, which lag the
// file by the display filter's half window.
void TestPageEcg::beatsAreMarkedWhereTheTraceShowsThem()
{
    EcgTestFile file;
    // 60 s, so 30000 frames fit 500 Hz.
    file.endTime = file.startTime + 60;
    // 75 beats a minute: a narrow R wave of about 1.5 mV on every lead.
    file.fill(30000, 8, [](int f, int) {
        // t is in seconds around each 400-frame period's midpoint; 400 frames at 500 Hz is 0.8 s,
        // and 60 / 0.8 = 75 beats a minute.
        const double t = (f % 400 - 200) / 500.0;
        // A Gaussian pulse 930 steps high with a 12 ms width, so the R wave is narrow.
        return static_cast<int>(930 * std::exp(-0.5 * (t / 0.012) * (t / 0.012)));
    });
    const QString path = m_dir.filePath(QStringLiteral("beats.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    CWaveCtrl& wave = *m_page->waveCtrl();
    // The real analysis runs in the background; up to 30 s are allowed for it to finish.
    QTRY_VERIFY_WITH_TIMEOUT(wave.overlay().analysis() && wave.overlay().analysis()->complete, 30000);
    const std::shared_ptr<const EcgAnalysisResult> analysis = wave.overlay().analysis();
    QVERIFY2(analysis->error.isEmpty(), qPrintable(analysis->error.text()));
    // The analysis may miss or add up to two beats of the 75.
    QVERIFY2(std::abs(int(analysis->beats.size()) - 75) <= 2, qPrintable(QString::number(analysis->beats.size())));
    const QImage shot = wave.viewport()->grab().toImage();
    const int lag = 350;
    int checked = 0;
    for (const EcgBeat& beat : analysis->beats) {
        // Screen x of the shifted beat at 0.2 pixels a sample; for sample 200 that is (200 + 350)
        // × 0.2 = 110.
        const int x = static_cast<int>(std::lround((beat.sample + lag) * 0.2));
        // Marks too near the left edge or the right border are not checked.
        if (x < 100 || x >= shot.width() - 10) {
            continue;
        }
        // Lead II's R peak: its highest trace pixel lies within a pixel or two of the mark.
        int top = shot.height();
        int topX = -1;
        for (int column = x - 6; column <= x + 6; ++column) {
            // Rows 240 to 360 are taken as lead II's band. Requiring y < top keeps only pixels
            // higher than the best found so far, across 13 columns around the mark.
            for (int y = 240; y < 360 && y < top; ++y) {
                if ((shot.pixel(column, y) | 0xFF000000u) == EcgStyle::Trace) {
                    top = y;
                    topX = column;
                }
            }
        }
        // The highest trace pixel must be within two columns of the mark.
        QVERIFY2(std::abs(topX - x) <= 2, qPrintable(QStringLiteral("mark %1, peak %2").arg(x).arg(topX)));
        // The mark itself is drawn there, in the band under the corner text.
        bool marked = false;
        // Looks for the mark's colour in a 40-pixel band starting at BeatMarks::BandTop in the
        // mark's column.
        for (int y = BeatMarks::BandTop; y < BeatMarks::BandTop + 40 && !marked; ++y) {
            marked = shot.pixel(x, y) == 0xFF7FE8FF;
        }
        QVERIFY2(marked, qPrintable(QString::number(x)));
        ++checked;
    }
    // At least five beats must be checked, so the loop did not skip them all.
    QVERIFY(checked >= 5);
}

// A click on the overview brings that moment to the middle of the view; the frame follows the view.
void TestPageEcg::overviewClickShowsThatMoment()
{
    EcgTestFile file;
    // 600 s at 500 Hz is 300000 frames.
    file.endTime = file.startTime + 600;
    file.fill(300000, 8, [](int f, int) { return f % 400 < 10 ? 500 : 0; });
    const QString path = m_dir.filePath(QStringLiteral("ten-minutes.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    COverviewStrip& strip = *m_page->overview();
    CWaveCtrl& wave = *m_page->waveCtrl();
    const QRect trend = strip.trendArea();
    // Three quarters across the trend area is about sample 225000.
    const QPoint at(trend.left() + trend.width() * 3 / 4, trend.center().y());
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, at);
    const int screen = wave.view().layout().samplesPerScreen;
    const qint64 middle = strip.sampleAt(at.x());
    // The tolerance is one pixel's worth of samples, 300000 / trend width.
    QVERIFY(std::abs(middle - 225000) <= 300000 / trend.width());
    // The clicked moment is centred: position is the sample minus half a screen.
    QCOMPARE(qint64(wave.view().position()), middle - screen / 2);
    QCOMPARE(wave.horizontalScrollBar()->value(), wave.view().position());
    // The end of the strip shows the last screen, not a screen past the end.
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(trend.right(), trend.center().y()));
    QCOMPARE(wave.view().position(), wave.view().lastPosition());
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(trend.left(), trend.center().y()));
    QCOMPARE(wave.view().position(), 0);
}

// The caliper reads the trace in milliseconds of the sampling rate and millivolts of the sample step
// times the gain: pulses of 620 steps at gain 2 are 2.0 mV high, 40 pixels a millivolt at 1x.
void TestPageEcg::caliperMeasuresTheTrace()
{
    EcgTestFile file;
    // This header gain is the one the caliper test's own comment calls gain 2, which is where the
    // factor 2.0 in step comes from.
    file.gain = 20000;
    constexpr int Pulse = 620;
    file.fill(30000, 8, [](int f, int) { return f % 500 < 10 ? Pulse : 0; });
    const QString path = m_dir.filePath(QStringLiteral("pulses.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    CWaveCtrl& wave = *m_page->waveCtrl();
    // Millivolts per sample step, worked out the way the file's info must report it.
    const double step = 3300.0 / 4095.0 / 500.0 * 2.0;
    QCOMPARE(wave.view().data()->info().millivoltsPerStep(), step);
    // Lead I's row: the first below the empty row; its baseline at 3/4 of the row (120 pixels).
    const int top = 120;
    // 3/4 of the 120-pixel row: top + 90.
    const int baseline = top + 90;
    const QImage shot = wave.viewport()->grab().toImage();
    int peakX = -1;
    int peakY = baseline;
    // Scans columns 60 to 400 above the baseline for the highest trace pixel, which is taken as a
    // pulse peak.
    for (int x = 60; x < 400; ++x) {
        for (int y = 0; y < baseline; ++y) {
            if ((shot.pixel(x, y) | 0xFF000000u) == EcgStyle::Trace && y < peakY) {
                peakX = x;
                peakY = y;
            }
        }
    }
    QVERIFY2(peakX > 0, "no pulse on lead I");
    // Between two pulses the trace lies flat, a little below the baseline (the filter subtracts the
    // pulses' share of the moving average); before the first one the filter is still settling.
    const int flatX = peakX + 50;
    int flatY = -1;
    // Looks for the flat trace within 5 pixels of the baseline.
    for (int y = baseline - 5; y <= baseline + 5 && flatY < 0; ++y) {
        flatY = (shot.pixel(flatX, y) | 0xFF000000u) == EcgStyle::Trace ? y : -1;
    }
    QVERIFY2(flatY > 0, "no flat trace between the pulses");
    // A right-button drag draws a caliper from the flat point to the peak.
    dragOver(wave, QPointF(flatX, flatY), QPointF(peakX, peakY), Qt::RightButton);
    QVERIFY(wave.overlay().caliper());
    const Caliper::Figures figures = wave.overlay().caliper()->figures(500);
    // 0.2 pixels a sample at 500 Hz: 10 ms a pixel.
    QCOMPARE(figures.milliseconds, 50 * 10.0);
    // 60000 / 500 ms gives 120 beats a minute.
    QCOMPARE(*figures.bpm, 120.0);
    // At 40 pixels a millivolt, the height in pixels divided by 40 gives the millivolts.
    QVERIFY(std::abs(figures.millivolts - (flatY - peakY) / 40.0) < 1e-4);
    // The display filter takes a few percent off a pulse; the pixel grid 0.025 mV.
    QVERIFY2(std::abs(figures.millivolts - Pulse * step) < 0.1, qPrintable(QString::number(figures.millivolts)));
    QCOMPARE(wave.view().position(), 0); // measuring did not move the paper
    // Time, rate and voltage difference, the voltage with two decimals.
    QCOMPARE(wave.overlay().caliperText(500),
             QStringLiteral("时间差 500 ms（120 次/分）  电压差 %1 mV").arg(figures.millivolts, 0, 'f', 2));
    // The figures are on screen in the caliper's colour.
    const QImage measured = wave.viewport()->grab().toImage();
    int yellow = 0;
    for (int y = 0; y < measured.height(); ++y) {
        // Counts pixels in the caliper's colour in the peak's column; more than half the height
        // means a vertical line runs there.
        yellow += measured.pixel(peakX, y) == 0xFFFFE040 ? 1 : 0;
    }
    QVERIFY2(yellow > measured.height() / 2, qPrintable(QString::number(yellow)));
}

void TestPageEcg::caliperStaysUntilCleared()
{
    EcgTestFile file;
    file.fill(60000, 8, [](int f, int) { return f % 300; });
    const QString path = m_dir.filePath(QStringLiteral("caliper.rcd"));
    QVERIFY(file.write(path));
    openAndWait(path);
    CWaveCtrl& wave = *m_page->waveCtrl();
    // Shift with the left button measures instead of moving the paper.
    dragOver(wave, QPointF(100, 300), QPointF(300, 260), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(wave.view().position(), 0);
    QVERIFY(wave.overlay().caliper());
    const Caliper drawn = *wave.overlay().caliper();
    QCOMPARE(drawn.from.sample, qint64(500));
    QCOMPARE(drawn.to.sample, qint64(1500));
    // Paging and dragging the paper keep it on its samples.
    button(*m_page, 3524)->click();
    dragOver(wave, QPointF(500, 300), QPointF(400, 300), Qt::LeftButton);
    QVERIFY(wave.view().position() > 0);
    QVERIFY(wave.overlay().caliper());
    // The caliper is tied to samples, so its ends are unchanged after the view moves.
    QCOMPARE(wave.overlay().caliper()->from.sample, drawn.from.sample);
    QCOMPARE(wave.overlay().caliper()->to.sample, drawn.to.sample);
    // A click clears it; so does Escape; a right click draws none.
    sendMouse(wave.viewport(), QEvent::MouseButtonPress, QPointF(200, 200), Qt::LeftButton);
    sendMouse(wave.viewport(), QEvent::MouseButtonRelease, QPointF(200, 200), Qt::LeftButton);
    QVERIFY(!wave.overlay().caliper());
    // A right drag draws a caliper, and Escape removes it.
    dragOver(wave, QPointF(100, 300), QPointF(300, 260), Qt::RightButton);
    QVERIFY(wave.overlay().caliper());
    QTest::keyClick(&wave, Qt::Key_Escape);
    QVERIFY(!wave.overlay().caliper());
    dragOver(wave, QPointF(100, 300), QPointF(300, 260), Qt::RightButton);
    // After a right drag draws a caliper, a right click without moving removes it and draws no new
    // one.
    sendMouse(wave.viewport(), QEvent::MouseButtonPress, QPointF(200, 200), Qt::RightButton);
    sendMouse(wave.viewport(), QEvent::MouseButtonRelease, QPointF(200, 200), Qt::RightButton);
    QVERIFY(!wave.overlay().caliper());
    // Another recording takes the caliper away with its own.
    dragOver(wave, QPointF(100, 300), QPointF(300, 260), Qt::RightButton);
    // Opening a file, even the same one, removes any caliper.
    openAndWait(path);
    QVERIFY(!wave.overlay().caliper());
}

void TestPageEcg::beatMarkChoiceIsKept()
{
    // A private settings file, so the stored beat-mark choice does not reach later tests; the
    // previous file is put back at the end.
    QTemporaryDir home;
    const QString configFile = ProgramPaths::instance().configFile();
    ProgramPaths::instance().setConfigFile(home.filePath(QStringLiteral("MOVIRA.ini")));
    m_page = newPage();
    CBeatMarkButton* marks = m_page->overview()->beatMarkButton();
    // With no stored choice the marks show heart rate, on the button and in the overlay alike.
    QCOMPARE(marks->label(), BeatMarks::Label::HeartRate);
    QCOMPARE(m_page->waveCtrl()->overlay().beatLabel(), BeatMarks::Label::HeartRate);
    // Choosing from the menu changes the overlay and is written to settings at once.
    marks->menu()->actions().at(1)->trigger(); // RR interval
    QCOMPARE(m_page->waveCtrl()->overlay().beatLabel(), BeatMarks::Label::RrInterval);
    QCOMPARE(BeatMarkSetting::read(), BeatMarks::Label::RrInterval);
    // A new page reads the stored choice back into the button and the overlay.
    m_page = newPage();
    QCOMPARE(m_page->overview()->beatMarkButton()->label(), BeatMarks::Label::RrInterval);
    QCOMPARE(m_page->waveCtrl()->overlay().beatLabel(), BeatMarks::Label::RrInterval);
    m_page->overview()->beatMarkButton()->menu()->actions().at(2)->trigger(); // off
    QCOMPARE(BeatMarkSetting::read(), BeatMarks::Label::Off);
    ProgramPaths::instance().setConfigFile(configFile);
}

// Creates the application and runs the private slots in declaration order; the moc include is
// needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestPageEcg)
#include "test_pageecg.moc"
