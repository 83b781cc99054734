#include "render/ecg/ecgstyle.h"
#include "render/ecg/trendpicture.h"

#include <QTest>

namespace {

EcgMinuteRate minute(int index, float bpm, float low, float high)
{
    return {index * 60, 60, bpm, low, high};
}

// A complete analysis of `minutes` minutes, every second usable.
EcgAnalysisResult analysis(int minutes)
{
    EcgAnalysisResult result;
    result.samplingRate = 500;
    result.samplesAnalysed = qint64{minutes} * 60 * 500;
    result.complete = true;
    result.quality.usableBySecond.assign(static_cast<std::size_t>(minutes * 60), 1);
    return result;
}

int redOf(QRgb pixel)
{
    return qRed(pixel);
}

// Rows of column x whose pixel differs from the background.
QList<int> markedRows(const QImage& image, int x)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb pixel = image.pixel(x, y);
        if (pixel != EcgStyle::Background && qGreen(pixel) > qGreen(EcgStyle::Background) + 40) {
            rows << y;
        }
    }
    return rows;
}

} // namespace

class TestTrendPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scale_data()
    {
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("top");
        QTest::newRow("resting") << 55.0F << 110.0F << 40 << 160;
        QTest::newRow("tachycardia widens the top") << 70.0F << 187.0F << 40 << 200;
        QTest::newRow("bradycardia widens the bottom") << 31.0F << 90.0F << 20 << 160;
        QTest::newRow("impossible rates are held") << 3.0F << 900.0F << 20 << 300;
    }
    void scale()
    {
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(int, bottom);
        QFETCH(int, top);
        EcgAnalysisResult result = analysis(2);
        result.minutes = {minute(0, (low + high) / 2, low, high), {60, 0, std::nullopt, std::nullopt, std::nullopt}};
        const TrendPicture::Scale scale = TrendPicture::scaleFor(result);
        QCOMPARE(scale.low, bottom);
        QCOMPARE(scale.high, top);
    }

    // Each minute's range is a band between its minimum and maximum on the 40..160 scale; a minute
    // without a rate leaves its columns empty, never a rate of zero.
    void bandsSpanEachMinutesRange()
    {
        EcgAnalysisResult result = analysis(4);
        result.minutes = {minute(0, 70, 60, 80),
                          minute(1, 100, 90, 110),
                          {120, 0, std::nullopt, std::nullopt, std::nullopt},
                          minute(3, 70, 60, 80)};
        const QImage image = TrendPicture::render(QSize(400, 121), result, 240);
        // 121 pixels high: 1 pixel per bpm, 160 at the top row, 40 at the bottom.
        const QList<int> first = markedRows(image, 50);
        QVERIFY(!first.isEmpty());
        QVERIFY2(std::abs(first.first() - (160 - 80)) <= 1 && std::abs(first.last() - (160 - 60)) <= 1,
                 qPrintable(QStringLiteral("%1..%2").arg(first.first()).arg(first.last())));
        const QList<int> second = markedRows(image, 150);
        QVERIFY(std::abs(second.first() - (160 - 110)) <= 1 && std::abs(second.last() - (160 - 90)) <= 1);
        QVERIFY2(markedRows(image, 250).isEmpty(), "a minute without a rate is drawn");
        QVERIFY(!markedRows(image, 350).isEmpty());
    }

    void unusableSecondsAreShaded()
    {
        EcgAnalysisResult result = analysis(2);
        result.minutes = {minute(0, 70, 60, 80), minute(1, 70, 60, 80)};
        // The second half of the second minute is unusable.
        std::fill(result.quality.usableBySecond.begin() + 90, result.quality.usableBySecond.end(), 0);
        const QImage image = TrendPicture::render(QSize(120, 40), result, 120);
        // Away from the guide lines and the band: the top row.
        QCOMPARE(image.pixel(30, 0), EcgStyle::Background);
        QVERIFY2(redOf(image.pixel(100, 0)) > redOf(EcgStyle::Background) + 60,
                 qPrintable(QString::number(image.pixel(100, 0), 16)));
    }

    // While the analysis runs, what is not analysed yet is hatched behind a mark where it has got to.
    void unfinishedPartIsMarked()
    {
        EcgAnalysisResult result = analysis(10);
        result.complete = false;
        result.samplesAnalysed = 3 * 60 * 500;
        result.quality.usableBySecond.resize(180);
        result.minutes = {minute(0, 70, 60, 80), minute(1, 70, 60, 80), minute(2, 70, 60, 80)};
        const QImage image = TrendPicture::render(QSize(100, 40), result, 600);
        for (int y = 0; y < image.height(); ++y) {
            QCOMPARE(image.pixel(30, y), EcgStyle::Text); // 180 of 600 s
        }
        int hatched = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 31; x < 100; ++x) {
                hatched += image.pixel(x, y) != EcgStyle::Background ? 1 : 0;
            }
        }
        QVERIFY(hatched > 100);
        result.complete = true;
        const QImage done = TrendPicture::render(QSize(100, 40), result, 600);
        QCOMPARE(done.pixel(30, 0), EcgStyle::Background);
    }

    void nothingKnownDrawsOnlyTheGuides()
    {
        const QImage image = TrendPicture::render(QSize(200, 50), EcgAnalysisResult{}, 0);
        QCOMPARE(image.size(), QSize(200, 50));
        QCOMPARE(image.pixel(100, 25), EcgStyle::Background);
    }
};

QTEST_MAIN(TestTrendPicture)
#include "test_trendpicture.moc"
