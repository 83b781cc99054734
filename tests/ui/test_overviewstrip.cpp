/*
 * Drives a real overview strip on a ten-minute recording and checks what it emits and draws. Each
 * test gets a fresh strip from init(), sized 1000 pixels wide so the trend area is wide enough to
 * aim at, with m_info attached as its recording. A FakeAnalysisRun stands in for the analysis: the
 * test publishes snapshots into it and reads back whether the strip cancelled it. Seeks are
 * checked through the seekRequested signal, results through resultChanged and result(), and
 * framing by grabbing the widget's pixels.
 */
#include "core/ecg/ecgsamples.h"
#include "madeanalysis.h"
#include "support/fakeanalysisrun.h"
#include "ui/ecg/beatmarkbutton.h"
#include "ui/ecg/overviewstrip.h"
#include "ui/kui/uiresources.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Ten minutes at 500 Hz.
EcgRecordingInfo tenMinutes()
{
    EcgRecordingInfo info;
    info.samplingRate = 500;
    // 500 samples per second for 600 seconds gives 300000 samples per lead; the seek checks below
    // rely on this value.
    info.samplesPerLead = 300000;
    info.startTime = 1781425800;
    info.duration = 600;
    return info;
}

} // namespace

class TestOverviewStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        UiResources::instance().load(QStringLiteral("1"), QStringLiteral("zh_CN"));
        m_strip = std::make_unique<COverviewStrip>();
        m_strip->resize(1000, COverviewStrip::FixedHeight);
        m_strip->show();
        m_info = tenMinutes();
        // The address of a member is passed, so it stays valid for the whole test, whatever the
        // strip keeps of it.
        m_strip->setRecording(&m_info);
    }

    // What is known so far is handed on at once, then each new snapshot while the run goes on; the
    // polling ends with the run.
    void followsTheRunUntilItFinishes()
    {
        QSignalSpy results(m_strip.get(), &COverviewStrip::resultChanged);
        auto run = FakeAnalysisRun::create();
        // Only 60000 of the 300000 samples are analysed yet, and the run reports 0.2 progress and
        // not finished.
        EcgAnalysisResult partial = MadeAnalysis::regular(60000, 500, 400);
        partial.complete = false;
        run->publish(partial, 0.2, false);
        // Attaching a run emits once straight away with the snapshot already published, without
        // waiting for a poll.
        m_strip->setRun(run);
        QCOMPARE(results.size(), 1);
        QCOMPARE(m_strip->result(), run->snapshot());

        run->publish(MadeAnalysis::regular(300000, 500, 400), 1.0, true);
        // The finished snapshot has to turn up by polling within five poll periods.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 5 * COverviewStrip::PollMs);
        QCOMPARE(m_strip->result(), run->snapshot());
        QVERIFY(m_strip->result()->complete);

        // Finished: no more asking.
        run->publish(MadeAnalysis::regular(1000, 500, 400), 1.0, true);
        QTest::qWait(3 * COverviewStrip::PollMs);
        QCOMPARE(results.size(), 2);
        // A run that finishes on its own is not cancelled by the strip.
        QVERIFY(!run->cancelled());
    }

    void replacedOrClosedRunIsCancelled()
    {
        auto first = FakeAnalysisRun::create();
        auto second = FakeAnalysisRun::create();
        m_strip->setRun(first);
        // Replacing the run cancels the one it replaces but not the new one.
        m_strip->setRun(second);
        QVERIFY(first->cancelled());
        QVERIFY(!second->cancelled());
        QSignalSpy results(m_strip.get(), &COverviewStrip::resultChanged);
        // Dropping the recording cancels the current run and emits once with a null result.
        m_strip->setRecording(nullptr);
        QVERIFY(second->cancelled());
        QCOMPARE(results.size(), 1);
        QVERIFY(!results.constFirst().constFirst().value<std::shared_ptr<const EcgAnalysisResult>>());

        auto third = FakeAnalysisRun::create();
        m_strip->setRun(third);
        // Destroying the strip also cancels the run it holds.
        m_strip.reset();
        QVERIFY(third->cancelled());
    }

    // A click asks for the moment under the pointer, a drag for each moment it passes; outside the
    // trend and the ruler nothing is asked.
    void clickAndDragAskForThatMoment()
    {
        QSignalSpy seeks(m_strip.get(), &COverviewStrip::seekRequested);
        const QRect trend = m_strip->trendArea();
        QVERIFY(trend.width() > 500);
        const int quarter = trend.left() + trend.width() / 4;
        QTest::mousePress(m_strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(quarter, trend.center().y()));
        QCOMPARE(seeks.size(), 1);
        // A quarter of the way across 300000 samples is 75000; the allowed error is one pixel's
        // worth of samples, e.g. 375 for an 800-pixel trend.
        QVERIFY(std::abs(seeks.at(0).at(0).toLongLong() - 75000) <= 300000 / trend.width());
        // The drag continues beside the trend at ruler height, and the position past the right
        // edge is clamped to the last sample.
        QTest::mouseMove(m_strip.get(), QPoint(trend.right() + 50, m_strip->rulerArea().center().y()));
        QCOMPARE(seeks.size(), 2);
        QCOMPARE(seeks.at(1).at(0).toLongLong(), qlonglong(300000)); // dragged past the end: the end
        QTest::mouseRelease(m_strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(trend.right(), 10));
        // After release, moving the mouse no longer asks for a seek.
        QTest::mouseMove(m_strip.get(), QPoint(quarter, trend.center().y()));
        QCOMPARE(seeks.size(), 2);

        // x = 10 is taken to lie left of the trend area, so the click asks for nothing.
        QTest::mouseClick(m_strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, trend.center().y()));
        QCOMPARE(seeks.size(), 2);
        m_strip->setRecording(nullptr);
        QTest::mouseClick(m_strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(quarter, trend.center().y()));
        QCOMPARE(seeks.size(), 2);
    }

    // The stretch on screen is framed where it lies in the recording.
    void framesTheStretchOnScreen()
    {
        // Start 150000 is half of 300000 and length 30000 a tenth, so the frame should sit between
        // 5/10 and 6/10 of the trend width.
        m_strip->setWindow(150000, 30000);
        const QImage shot = m_strip->grab().toImage();
        const QRect trend = m_strip->trendArea();
        const int left = trend.left() + trend.width() / 2;
        const int right = trend.left() + trend.width() * 6 / 10;
        // Looks 5 pixels below the trend's top for a pure white pixel, allowing one pixel either
        // side for rounding.
        const auto white = [&](int x) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (shot.pixel(x + dx, trend.top() + 5) == 0xFFFFFFFF) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(white(left));
        QVERIFY(white(right));
        // Between the two edges and near the left end no frame line is drawn.
        QVERIFY(!white((left + right) / 2));
        QVERIFY(!white(trend.left() + 20));
    }

    void beatMarkButtonOffersTheThreeChoices()
    {
        CBeatMarkButton* button = m_strip->beatMarkButton();
        QVERIFY(button->menu());
        QStringList texts;
        for (QAction* action : button->menu()->actions()) {
            texts << action->text();
        }
        QCOMPARE(texts, QStringList({QStringLiteral("Heart rate (bpm)"), QStringLiteral("RR interval (ms)"),
                                     QStringLiteral("Off")}));
        // The button sits to the right of the trend, so it never covers it.
        QVERIFY(m_strip->trendArea().right() < button->x());
    }

private:
    std::unique_ptr<COverviewStrip> m_strip;
    EcgRecordingInfo m_info;
};

QTEST_MAIN(TestOverviewStrip)
#include "test_overviewstrip.moc"
