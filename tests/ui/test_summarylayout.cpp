/*
 * Paints the report's summary page for a day-long recording whose every figure is as long as it
 * plausibly gets, then checks where the texts land. Each must lie inside the sheet's margin, sit
 * inside a box with a gap to its lines or stay clear of all boxes, and not run into another text.
 * textsKeepTheirBoxes paints through TextRecorder, which turns each text run into a cell on the
 * sheet, for every language, both font faces and both units. printedWordsKeepTheirBoxes writes a
 * real PDF and checks the words that pdftotext reads back. Both take the boxes from
 * SummaryGeometry, with the sign of y flipped for the printer set. loadLanguage must run before
 * longestDay, because the report's texts come through UiText's lookup, which cleanupTestCase
 * clears.
 */
#include "core/common/durationtext.h"
#include "core/common/uitext.h"
#include "core/data/reportinformation.h"
#include "render/report/reportdocument.h"
#include "render/report/reportpageoptions.h"
#include "render/report/summarygeometry.h"
#include "render/report/summarypage.h"
#include "support/pdfwords.h"
#include "ui/kui/uiresources.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// The summary page as painted: every text that reaches the paint engine, with the rectangle of its
// font's cell, checked against the page's boxes. It lives with the interface tests because the three
// string tables are resources of the interface layer.
namespace {

// One text as it lands on the sheet, after joining runs that continue one another on a line.
struct Drawn
{
    QString text;
    QRectF cell; // sheet units, y downward
};

// A paint device that keeps where each text run lands instead of drawing it.
class TextRecorder : public QPaintDevice, public QPaintEngine
{
public:
    // The sheet is the device's size in the page's units: 2100 by 2970 for tenths of a millimetre,
    // 794 by 1123 for screen pixels.
    explicit TextRecorder(QSize sheet)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_sheet(sheet)
    {
    }

    // Filled by drawTextItem in paint order and read by the test once the painter has ended.
    QList<Drawn> drawn;

    // The device is its own engine. The const_cast is needed because paintEngine is const while
    // QPainter calls the engine's non-const methods.
    QPaintEngine* paintEngine() const override { return const_cast<TextRecorder*>(this); }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the transform is kept, because mapping a text's position onto the sheet needs nothing
    // else. Pens, brushes and clips are ignored.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform) {
            m_transform = state.transform();
        }
    }
    // Pictures and shapes are dropped; only text is recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QFontMetricsF metrics(item.font());
        // p is the start of the baseline in painter coordinates. The cell starts one ascent above
        // p, is as tall as the font's height and as wide as the run's advance, and is then mapped
        // onto the sheet.
        const QRectF cell(p.x(), p.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()), metrics.height());
        const QRectF onSheet = m_transform.mapRect(cell);
        // A text set in two fonts (Chinese and Latin) arrives as runs that follow each other on one line.
        if (!drawn.isEmpty()) {
            QRectF& last = drawn.last().cell;
            // A run is joined to the last cell when it starts within half a unit of that cell's
            // right edge and shares its bottom. For example, a cell ending at x 300.2 takes in a
            // run starting at 300.0 on the same line.
            if (qAbs(last.right() - onSheet.left()) < 0.5 && qAbs(last.bottom() - onSheet.bottom()) < 0.5) {
                drawn.last().text += item.text();
                last.setRight(onSheet.right());
                return;
            }
        }
        drawn.append({item.text(), onSheet});
    }

protected:
    // The millimetre size is fixed at A4 and the resolution at 96 dpi; only the size in pixels
    // follows the sheet.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_sheet.width();
        case PdmHeight:
            return m_sheet.height();
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Reports the ratio of 1 in the scaled form, times QPaintDevice's fixed scale.
            return static_cast<int>(devicePixelRatioFScale());
        }
        // Any metric that is not listed reads as zero.
        return 0;
    }

private:
    QSize m_sheet;
    QTransform m_transform;
};

QRectF rectOf(const SummaryGeometry::Box& b, int down)
{
    // down multiplies both y values, so -1 turns the printer boxes into y-downward rectangles.
    // normalized then swaps the corners so that the height is positive.
    return QRectF(QPointF(b.x1, down * b.y1), QPointF(b.x2, down * b.y2)).normalized();
}

// The boxes that hold texts, with y downward.
QList<QRectF> boxesOf(const SummaryGeometry::Set& g, int down)
{
    // The seven boxes, in the order they are searched. A text whose centre lies in two boxes
    // counts as belonging to the first.
    return {rectOf(g.information, down),      rectOf(g.heartRate, down),   rectOf(g.ventricular, down),
            rectOf(g.supraventricular, down), rectOf(g.variability, down), rectOf(g.assessmentBox, down),
            rectOf(g.guidanceBox, down)};
}

void loadLanguage(const QString& language, const QString& locale)
{
    UiResources::instance().load(language, locale);
    const StringTable strings = UiResources::instance().strings();
    // The lambda captures its own copy of the table, so UiText keeps these texts until
    // loadLanguage runs again.
    UiText::setLookup([strings](int id) { return strings.text(id); });
}

// A day-long recording with every figure at the longest it plausibly gets.
ReportInformation longestDay(const QString& name)
{
    ReportInformation r;
    r.name = name;
    r.duration = 86400;
    // The gender is looked up through UiText, so a language must be loaded first.
    r.gender = UiText::text(2501);
    using R = ReportInformation;
    // Member pointers grouped by the longest text each kind of field takes; the loop below writes
    // that text into every field of its group.
    const std::pair<std::vector<QString R::*>, const char*> longest[] = {
        {{&R::startTime, &R::endTime, &R::reportTime, &R::maxHeartRateTime, &R::minHeartRateTime},
         "2026-12-31 23:59:58"},
        {{&R::age, &R::averageHeartRate, &R::maxHeartRate, &R::minHeartRate}, "288"},
        {{&R::longPauses, &R::ventricularTachycardia, &R::supraventricularTachycardia}, "8888"},
        {{&R::ventricularTotal, &R::ventricularSingle, &R::ventricularBigeminy, &R::ventricularTrigeminy,
          &R::ventricularCouplets, &R::supraventricularTotal, &R::supraventricularSingle, &R::supraventricularBigeminy,
          &R::supraventricularTrigeminy, &R::supraventricularCouplets},
         "88888"},
        {{&R::sdnn, &R::sdann, &R::sdnnIndex, &R::rmssd, &R::pnn50}, "888.88"},
        {{&R::hf, &R::lf, &R::vlf}, "88888.88"},
        {{&R::totalBeats}, "288888"},
        {{&R::fileName}, "20261230235959_12.rcd"},
        {{&R::phone}, "0888-88888888"},
        {{&R::deviceNumber}, "QTR-1018888888888"},
    };
    for (const auto& [fields, text] : longest) {
        for (QString R::*field : fields) {
            r.*field = QString::fromLatin1(text);
        }
    }
    // The assessment and the guidance are kept short.
    r.assessment = QStringLiteral("Sinus rhythm.");
    r.guidance = QStringLiteral("Rest.");
    return r;
}

QString withoutBlanks(QString text)
{
    // Removes every space, so that a figure still matches when the page sets it with spaces or the
    // joined runs put blanks in it.
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

class TestSummaryLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsKeepTheirBoxes_data();
    void textsKeepTheirBoxes();
    void printedWordsKeepTheirBoxes_data();
    void printedWordsKeepTheirBoxes();
    void cleanupTestCase();
};

void TestSummaryLayout::textsKeepTheirBoxes_data()
{
    QTest::addColumn<QString>("language"); // the interface language setting
    QTest::addColumn<QString>("locale");   // picks the interface font face
    QTest::addColumn<bool>("paper");
    QTest::addColumn<QString>("name");
    const struct
    {
        const char* tag;
        const char* language;
        QString name;
    } languages[] = {
        {"zh-CN", "0", QStringLiteral("阿依古丽·买买提明")},
        {"en", "1", QStringLiteral("Maximilian Montgomery-Whitfield")},
        {"zh-TW", "2", QStringLiteral("阿依古麗·買買提明")},
    };
    // Three languages, two font faces and two units give 12 rows.
    for (const auto& l : languages) {
        for (const char* locale : {"zh_CN", "en_US"}) {
            for (const bool paper : {false, true}) {
                QTest::addRow("%s, %s face, %s", l.tag, locale, paper ? "paper" : "screen")
                    << QString::fromLatin1(l.language) << QString::fromLatin1(locale) << paper << l.name;
            }
        }
    }
}

void TestSummaryLayout::textsKeepTheirBoxes()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    QFETCH(bool, paper);
    QFETCH(QString, name);
    loadLanguage(language, locale);
    const SummaryGeometry::Set& g = paper ? SummaryGeometry::Printer : SummaryGeometry::Screen;
    // The printer geometry has y growing upward, so its boxes are flipped to match the recorder's
    // y-downward cells.
    const int down = paper ? -1 : 1;
    // At least this much space between two texts and between a text and its box's line (1.2 mm).
    const qreal gap = paper ? 12 : 5;

    const ReportInformation report = longestDay(name);
    const ReportPageOptions options = ReportPageOptions::complete(UiResources::instance().fontFace());
    // The device size in the page's units: A4 in tenths of a millimetre for paper, and A4 at 96
    // dpi in pixels for the screen.
    TextRecorder page(paper ? QSize(2100, 2970) : QSize(794, 1123));
    {
        // The painter is scoped, so it ends before drawn is read.
        QPainter painter(&page);
        QVERIFY(SummaryPage::paint(painter,
                                   paper ? ReportCanvas::Units::TenthMillimetres : ReportCanvas::Units::ScreenPixels,
                                   report, options));
    }
    QVERIFY(!page.drawn.isEmpty());

    const QList<QRectF> boxes = boxesOf(g, down);
    // The headings sit across their boxes' top lines on purpose.
    QStringList headings;
    // The texts of these heading ids skip the box checks but not the margin check.
    for (int id : {5006, 5007, 5008, 5009, 5010, 5011, 5035}) {
        headings.append(UiText::text(id));
    }
    // The sheet shrunk by the gap on every side. On paper, for instance, a cell must lie between x
    // 12 and x 2088.
    const QRectF sheet = QRectF(QPointF(0, 0), QSizeF(page.width(), page.height())).adjusted(gap, gap, -gap, -gap);
    QStringList faults;
    for (const Drawn& d : page.drawn) {
        const QString what = QStringLiteral("\"%1\" at %2,%3-%4,%5")
                                 .arg(d.text)
                                 .arg(d.cell.left())
                                 .arg(d.cell.top())
                                 .arg(d.cell.right())
                                 .arg(d.cell.bottom());
        if (!sheet.contains(d.cell)) {
            faults.append(what + QStringLiteral(" leaves the sheet's margin"));
        }
        if (headings.contains(d.text)) {
            continue;
        }
        // A text belongs to the box that holds its cell's centre.
        const auto box =
            std::find_if(boxes.cbegin(), boxes.cend(), [&](const QRectF& b) { return b.contains(d.cell.center()); });
        if (box == boxes.cend()) {
            // A text outside every box may not come within gap of any box.
            if (std::any_of(boxes.cbegin(), boxes.cend(),
                            [&](const QRectF& b) { return b.adjusted(-gap, -gap, gap, gap).intersects(d.cell); })) {
                faults.append(what + QStringLiteral(" comes closer than %1 to a box").arg(gap));
            }
        } else if (!box->adjusted(gap, gap, -gap, -gap).contains(d.cell)) {
            // A text inside its box must keep gap from all four of the box's lines.
            faults.append(what + QStringLiteral(" comes closer than %1 to its box's line").arg(gap));
        }
    }
    for (qsizetype i = 0; i < page.drawn.size(); ++i) {
        for (qsizetype j = i + 1; j < page.drawn.size(); ++j) {
            const QRectF& a = page.drawn[i].cell;
            const QRectF& b = page.drawn[j].cell;
            // Lines of one wrapped text touch; texts side by side keep the gap.
            const bool sideBySide = a.bottom() > b.top() + 0.5 && b.bottom() > a.top() + 0.5;
            // Texts side by side fault when they are closer than gap horizontally. Their vertical
            // distance is not checked.
            if (sideBySide && a.adjusted(-gap, 0, gap, 0).intersects(b)) {
                faults.append(
                    QStringLiteral("\"%1\" and \"%2\" run together").arg(page.drawn[i].text, page.drawn[j].text));
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // Nothing was left out on the way: every figure is on the page, whole.
    QString all;
    for (const Drawn& d : page.drawn) {
        all += d.text;
    }
    all = withoutBlanks(all);
    // A few figures from across the page; the duration is checked in the form that DurationText
    // gives it.
    for (const QString& value : {report.name, report.phone, report.deviceNumber, report.startTime, report.fileName,
                                 report.totalBeats, report.hf, DurationText::totalHours(report.duration)}) {
        QVERIFY2(all.contains(withoutBlanks(value)), qPrintable(value));
    }
}

void TestSummaryLayout::printedWordsKeepTheirBoxes_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("zh-CN") << QStringLiteral("0") << QStringLiteral("阿依古丽·买买提明");
    QTest::newRow("en") << QStringLiteral("1") << QStringLiteral("Maximilian Montgomery-Whitfield");
    QTest::newRow("zh-TW") << QStringLiteral("2") << QStringLiteral("阿依古麗·買買提明");
}

void TestSummaryLayout::printedWordsKeepTheirBoxes()
{
    // The same page as the PDF file has it, words found by poppler: what a reader of the file sees.
    QFETCH(QString, language);
    QFETCH(QString, name);
    if (!PdfWords::available()) {
        // Skipped rather than failed when pdftotext is missing.
        QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
    }
    // Only the zh_CN face is used here; textsKeepTheirBoxes covers both faces.
    loadLanguage(language, QStringLiteral("zh_CN"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const ReportDocument document(longestDay(name), ReportPageOptions::complete(UiResources::instance().fontFace()));
    {
        // Writer and painter are scoped, so the PDF is finished and closed before poppler reads
        // it.
        QPdfWriter writer(pdf);
        // Zero margins, so the PDF's page coordinates start at the sheet's corner like the printer
        // geometry.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        QVERIFY(document.print(painter, writer));
    }
    const QList<QRectF> boxes = boxesOf(SummaryGeometry::Printer, -1);
    // The word coordinates are millimetres, and times 10 they match the tenths of a millimetre in
    // which the printer boxes are given.
    constexpr qreal gap = 10; // 0.1 mm
    QStringList faults;
    QList<QRectF> seen;
    for (const PdfWord& word : PdfWords::of(pdf)) {
        // Only the first page, which is page 0, is the summary.
        if (word.page != 0) {
            continue;
        }
        const QRectF at(QPointF(word.xMin * 10, word.yMin * 10), QPointF(word.xMax * 10, word.yMax * 10));
        const QString what = QStringLiteral("\"%1\" at %2,%3 mm").arg(word.text).arg(word.xMin).arg(word.yMin);
        // The headings sit across their boxes' top lines on purpose.
        const bool heading = std::any_of(boxes.cbegin(), boxes.cend(),
                                         [&](const QRectF& b) { return at.top() < b.top() && at.bottom() > b.top(); });
        const auto box =
            std::find_if(boxes.cbegin(), boxes.cend(), [&](const QRectF& b) { return b.contains(at.center()); });
        if (!heading && box == boxes.cend()) {
            if (std::any_of(boxes.cbegin(), boxes.cend(),
                            [&](const QRectF& b) { return b.adjusted(-gap, -gap, gap, gap).intersects(at); })) {
                faults.append(what + QStringLiteral(" touches a box"));
            }
        } else if (!heading && !box->adjusted(gap, gap, -gap, -gap).contains(at)) {
            faults.append(what + QStringLiteral(" touches its box's line"));
        }
        // Words of one line (poppler's word boxes are taller than a line, so only those are compared).
        if (std::any_of(seen.cbegin(), seen.cend(), [&](const QRectF& other) {
                return qAbs(other.bottom() - at.bottom()) < 10 && other.intersects(at);
            })) {
            faults.append(what + QStringLiteral(" runs into another word"));
        }
        seen.append(at);
    }
    // More than 50 words on the first page shows that the PDF was read at all.
    QVERIFY(seen.size() > 50);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestSummaryLayout::cleanupTestCase()
{
    // Clears the lookup, so that UiText no longer returns texts from a table that this test
    // loaded.
    UiText::setLookup({});
}

QTEST_MAIN(TestSummaryLayout)
#include "test_summarylayout.moc"
