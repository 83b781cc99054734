#include "render/ecg/ecgsheet.h"
#include "render/ecg/ecgstyle.h"
#include "support/sinerecording.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

#include <cmath>

namespace {

struct Colours
{
    int black = 0;
    int pink = 0;
    int screen = 0; // any colour of the screen's palette
};

Colours count(const QImage& image)
{
    Colours colours;
    for (int y = 0; y < image.height(); y += 1) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x] | 0xFF000000u;
            colours.black += pixel == 0xFF000000u ? 1 : 0;
            colours.pink += pixel == EcgStyle::Paper.largeSquare ? 1 : 0;
            colours.screen += (pixel == EcgStyle::Background || pixel == EcgStyle::Trace) ? 1 : 0;
        }
    }
    return colours;
}

} // namespace

// The printed screen: white paper with pink squares and black traces at real millimetres, or shrunk
// as a whole to fit the page, never in the screen's colours.
class TestEcgSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsThePage_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("leads");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("shrink");
        QTest::addColumn<bool>("upright");
        // A4 landscape leaves 277 x 182 mm (margins and the header off) for the traces; 10 s at
        // 25 mm/s are 250 mm wide, a row is 30 mm high. Upright it leaves 190 x 269 mm: twelve rows of
        // a short stretch are drawn larger there (269/360 against 182/360), so the page stands up.
        QTest::newRow("one lead, 10 s") << 10 << "lead:II" << 25.0 << 1.0 << false;
        QTest::newRow("limb leads, 10 s") << 10 << "limb" << 25.0 << 1.0 << false;
        QTest::newRow("all leads, 10 s") << 10 << "all" << 25.0 << 182.0 / 360.0 << true;
        QTest::newRow("all leads, 7 s") << 7 << "all" << 25.0 << 182.0 / 360.0 << true;
        QTest::newRow("one lead, 20 s") << 20 << "lead:II" << 25.0 << 277.0 / 500.0 << false;
        QTest::newRow("one lead, 20 s slow") << 20 << "lead:II" << 12.5 << 1.0 << false;
    }
    void fitsThePage()
    {
        QFETCH(int, seconds);
        QFETCH(QString, leads);
        QFETCH(double, speed);
        QFETCH(double, shrink);
        QFETCH(bool, upright);
        const auto recording = twelveLeadSine(seconds + 5);
        EcgSheet::Content content;
        content.samples = recording.get();
        content.sampleCount = 500 * seconds;
        content.mmPerSecond = speed;
        content.leads = LeadChoice::fromKey(leads);
        QVERIFY(std::abs(EcgSheet::shrinkToFit(QSizeF(297, 210), content) - shrink) < 1e-9);
        const QSizeF page = EcgSheet::a4For(content);
        QCOMPARE(page.height() > page.width(), upright);
        QVERIFY(std::abs(page.width() * page.height() - 210.0 * 297.0) < 1.0);
    }

    // A header longer than an upright page is wide is set smaller, not cut; a short one keeps 3.5 mm.
    void headerFitsTheWidth()
    {
        EcgSheet::Content content;
        content.header =
            QStringLiteral("Test Person   20261214180608R.rcd   2026-12-14 18:06:08 – 18:06:15   25 mm/s   "
                           "10 mm/mV   All leads   printed at 75% of full size");
        const int upright = qRound((210 - 20) * EcgSheet::PixelsPerMm);
        const QFont shrunk = EcgSheet::headerFont(content, upright);
        QVERIFY(QFontMetrics(shrunk).horizontalAdvance(content.header) <= upright);
        QVERIFY(shrunk.pixelSize() < qRound(3.5 * EcgSheet::PixelsPerMm));
        QVERIFY(shrunk.pixelSize() > qRound(2.0 * EcgSheet::PixelsPerMm));
        content.header = QStringLiteral("Test Person");
        QCOMPARE(EcgSheet::headerFont(content, upright).pixelSize(), qRound(3.5 * EcgSheet::PixelsPerMm));
    }

    void paperColoursAndRealMillimetres()
    {
        const auto recording = twelveLeadSine(30);
        EcgSheet::Content content;
        content.samples = recording.get();
        content.position = 1000;
        content.sampleCount = 5000; // 10 s: 250 mm at 25 mm/s
        content.leads = LeadChoice::fromKey(QStringLiteral("lead:II"));
        content.header = QStringLiteral("Header");
        const QImage page = EcgSheet::render(QSizeF(297, 210), content);
        QCOMPARE(page.size(), QSize(qRound(297 * EcgSheet::PixelsPerMm), qRound(210 * EcgSheet::PixelsPerMm)));
        const Colours colours = count(page);
        QVERIFY(colours.black > 1000);
        QVERIFY(colours.pink > 1000);
        QCOMPARE(colours.screen, 0);
        // The paper's corners are white.
        QCOMPARE(page.pixel(2, 2) | 0xFF000000u, 0xFFFFFFFFu);
        // The large squares of the traces' paper are 5 mm apart: 60 pixels at 12 pixels per mm. On a
        // line through the paper, the pink large lines follow each other at that distance.
        const int y = qRound((EcgSheet::MarginMm + EcgSheet::HeaderMm + 2.5) * EcgSheet::PixelsPerMm);
        QList<int> lines;
        for (int x = 0; x < page.width(); ++x) {
            if ((page.pixel(x, y) | 0xFF000000u) == EcgStyle::Paper.largeSquare) {
                lines.append(x);
            }
        }
        QVERIFY(lines.size() > 10);
        QCOMPARE(lines[2] - lines[1], 60);
        // 10 s at 25 mm/s end 250 mm from the left margin.
        QVERIFY(std::abs(lines.last() - (EcgSheet::MarginMm + 250) * EcgSheet::PixelsPerMm) <= 60);
    }

    void nothingWithoutSamples()
    {
        EcgSheet::Content content;
        QCOMPARE(EcgSheet::shrinkToFit(QSizeF(297, 210), content), 0.0);
        QVERIFY(EcgSheet::render(QSizeF(297, 210), content).isNull());
    }
};

QTEST_MAIN(TestEcgSheet)
#include "test_ecgsheet.moc"
