/*
 * Checks the beat marks. First, which beats fall in a half-open sample range. Second, which number
 * a beat's label shows. Third, where the painter puts marks for beats whose file samples lag the
 * trace by an offset. Fourth, that crowded labels are dropped while the marks stay. Pixel checks
 * look for the exact ARGB colours of normal and premature marks on a black image.
 */
#include "render/ecg/beatmarks.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Every beat gets an RR of 800 and is not premature. Only the sample positions differ.
std::vector<EcgBeat> beatsAt(std::initializer_list<qint64> samples)
{
    std::vector<EcgBeat> beats;
    for (const qint64 sample : samples) {
        beats.push_back({sample, 800, false});
    }
    return beats;
}

// A view 1000 pixels wide from sample `position` at 0.2 pixels per sample (500 Hz, 1x).
TraceGeometry geometryAt(qint64 position)
{
    TraceGeometry geometry;
    geometry.width = 1000;
    geometry.height = 200;
    geometry.position = position;
    geometry.samplesPerScreen = 5000;
    geometry.samplingRate = 500;
    geometry.pixelsPerSample = 0.2;
    geometry.pixelsPerMillivolt = 40;
    geometry.millivoltsPerStep = 0.0016;
    return geometry;
}

// Columns holding a pixel of exactly this colour.
QList<int> columnsOf(const QImage& image, QRgb colour)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == colour) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

// Both ends are inclusive and clamped to the image, so a window like x−1..x+1 at x = 0 is allowed.
bool anyPixelIn(const QImage& image, int from, int to, QRgb colour)
{
    for (int x = std::max(0, from); x <= std::min(image.width() - 1, to); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestBeatMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Beats lie at 0, 400, 800, 1600 and 2000. Take 400..1600: it starts at index 1 and ends
    // before index 3. Take 401..799: it holds no beat, giving 2..2. For the reversed 1200..400,
    // the end equals the first index, 3, so the range is empty rather than negative.
    void visibleRange_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::newRow("all") << qint64(0) << qint64(10000) << 0 << 5;
        QTest::newRow("edges: from included, to excluded") << qint64(400) << qint64(1600) << 1 << 3;
        QTest::newRow("between beats") << qint64(401) << qint64(799) << 2 << 2;
        QTest::newRow("before all") << qint64(-500) << qint64(0) << 0 << 0;
        QTest::newRow("after all") << qint64(2001) << qint64(9000) << 5 << 5;
        QTest::newRow("reversed range") << qint64(1200) << qint64(400) << 3 << 3;
    }
    void visibleRange()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, first);
        QFETCH(int, end);
        const auto [gotFirst, gotEnd] = BeatMarks::visible(beatsAt({0, 400, 800, 1600, 2000}), from, to);
        QCOMPARE(int(gotFirst), first);
        QCOMPARE(int(gotEnd), end);
        // With no beats, the result is 0..0.
        QCOMPARE(BeatMarks::visible({}, 0, 100), std::make_pair(std::size_t(0), std::size_t(0)));
    }

    // The heart rate is 60000 / RR rounded. RR 800 gives 75, and RR 857 gives 70.01, which rounds
    // to 70. RR 857.4 shows as 857. An RR of 0 and the Off setting give no number.
    void labels_data()
    {
        QTest::addColumn<float>("rr");
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("bpm") << 800.0F << int(BeatMarks::Label::HeartRate) << 75;
        QTest::newRow("bpm rounded") << 857.0F << int(BeatMarks::Label::HeartRate) << 70;
        QTest::newRow("rr") << 857.4F << int(BeatMarks::Label::RrInterval) << 857;
        QTest::newRow("first beat has no interval") << 0.0F << int(BeatMarks::Label::HeartRate) << -1;
        QTest::newRow("off") << 800.0F << int(BeatMarks::Label::Off) << -1;
    }
    void labels()
    {
        QFETCH(float, rr);
        QFETCH(int, label);
        QFETCH(int, expected);
        const std::optional<long> number =
            BeatMarks::labelNumber({100, rr, false}, static_cast<BeatMarks::Label>(label));
        QCOMPARE(number.value_or(-1), long(expected));
    }

    // Each beat on screen is marked at its R peak, premature ones in their own colour; beats off screen
    // and an Off setting draw nothing.
    void marksSitAtTheirPeaks()
    {
        // File samples; the trace lags the file by 350 samples.
        std::vector<EcgBeat> beats = beatsAt({650, 1050, 1300, 2050, 8650});
        beats[2].premature = true;
        QImage image(1000, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        BeatMarks::Painter marks;
        // With the trace at 1000, an offset of 350 and 0.2 px per sample, a file sample s lands at
        // x = (s + 350 − 1000) × 0.2. So 650 lands at 0, 1050 at 80, 2050 at 280, and 8650 at
        // 1600, which is past the 1000-pixel width.
        marks.paint(painter, beats, 350, geometryAt(1000), BeatMarks::Label::HeartRate);
        painter.end();
        const QRgb premature = 0xFFFF9020;
        const QRgb normal = 0xFF7FE8FF;
        // 1300 is shown at 1650, 650 samples in: x = 130.
        QVERIFY(anyPixelIn(image, 128, 132, premature));
        const QList<int> prematureColumns = columnsOf(image, premature);
        QVERIFY(!prematureColumns.isEmpty());
        // The premature colour must stay within 110..150, the mark plus any label drawn around x =
        // 130.
        QVERIFY2(prematureColumns.first() >= 110 && prematureColumns.last() <= 150,
                 qPrintable(QString::number(prematureColumns.first())));
        for (const int x : {0, 80, 280}) {
            QVERIFY2(anyPixelIn(image, x - 1, x + 1, normal), qPrintable(QString::number(x)));
        }
        // The nearest normal mark is at 280, so from 320 onward the normal colour must not appear.
        QVERIFY(!anyPixelIn(image, 320, 999, normal)); // 9000 is off screen

        QImage off(1000, 60, QImage::Format_ARGB32_Premultiplied);
        off.fill(Qt::black);
        QPainter offPainter(&off);
        marks.paint(offPainter, beats, 350, geometryAt(1000), BeatMarks::Label::Off);
        offPainter.end();
        QVERIFY(columnsOf(off, normal).isEmpty() && columnsOf(off, premature).isEmpty());
    }

    // At a small scale labels would overlap: every beat keeps its mark, the crowded labels are left out.
    void crowdedLabelsAreLeftOut()
    {
        std::vector<EcgBeat> beats;
        for (qint64 sample = 0; sample < 5000; sample += 25) { // one beat every 5 pixels
            beats.push_back({sample, 50, false});
        }
        QImage image(1000, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        BeatMarks::Painter().paint(painter, beats, 0, geometryAt(0), BeatMarks::Label::HeartRate);
        painter.end();
        // Labels ("1200") lie in the top band; they must not fill it end to end.
        const QFontMetrics metrics(BeatMarks::labelFont({}));
        int labelled = 0;
        for (int x = 0; x < image.width(); ++x) {
            bool any = false;
            for (int y = BeatMarks::BandTop; y < BeatMarks::BandTop + metrics.ascent(); ++y) {
                any = any || image.pixel(x, y) != 0xFF000000;
            }
            labelled += any ? 1 : 0;
        }
        // Beats are 5 px apart, narrower than a label. Fewer than 900 labelled columns shows that
        // gaps were left, and more than 100 shows that labels were still drawn.
        QVERIFY2(labelled < 900, qPrintable(QString::number(labelled)));
        QVERIFY(labelled > 100);
    }
};

QTEST_MAIN(TestBeatMarks)
#include "test_beatmarks.moc"
