/*
 * Tests the printed report, one summary page followed by one page per strip image. A
 * ReportDocument is built from ReportInformation, ReportPageOptions and a list of encoded strip
 * images. Each page is either painted into an A4-sized image at screen pixels or printed through a
 * QPdfWriter. Screen tests look for near-black or near-red pixels inside fixed rectangles of the
 * summary page. The PDF tests read the written file back with pdfinfo, pdftotext and the PdfWords
 * helper to check page counts, reading order and word positions in millimetres. Printing stops at
 * the first page that fails to paint, and the tests count the sheets left in the file.
 */
#include "core/report/signaturecodec.h"
#include "render/report/reportdocument.h"
#include "render/report/summarypage.h"
#include "support/pdfwords.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every field gets a distinct value so that each can be found on its own in the PDF text. The
// duration of 93784 s must show as 26:03:04: 26 hours are 93600 s, and the remaining 184 s are 3
// min 4 s, so hours do not wrap at a day.
ReportInformation sampleReport()
{
    ReportInformation r;
    r.dataId = QStringLiteral("86400001");
    r.fileName = QStringLiteral("20291213090000_01.rcd");
    r.startTime = QStringLiteral("2029-12-13 09:00:00");
    r.endTime = QStringLiteral("2029-12-14 11:03:04");
    r.duration = 93784;
    r.reportTime = QStringLiteral("2029-12-15");
    r.name = QStringLiteral("Zhang");
    r.age = QStringLiteral("47");
    r.gender = QStringLiteral("M");
    r.phone = QStringLiteral("13900000001");
    r.deviceNumber = QStringLiteral("DEV0042");
    r.totalBeats = QStringLiteral("112233");
    r.averageHeartRate = QStringLiteral("71");
    r.maxHeartRate = QStringLiteral("141");
    r.maxHeartRateTime = QStringLiteral("T14:02");
    r.minHeartRate = QStringLiteral("48");
    r.minHeartRateTime = QStringLiteral("T03:30");
    r.longPauses = QStringLiteral("2");
    r.ventricularTotal = QStringLiteral("301");
    r.ventricularSingle = QStringLiteral("302");
    r.ventricularBigeminy = QStringLiteral("303");
    r.ventricularTrigeminy = QStringLiteral("304");
    r.ventricularTachycardia = QStringLiteral("305");
    r.ventricularCouplets = QStringLiteral("306");
    r.supraventricularTotal = QStringLiteral("401");
    r.supraventricularSingle = QStringLiteral("402");
    r.supraventricularBigeminy = QStringLiteral("403");
    r.supraventricularTrigeminy = QStringLiteral("404");
    r.supraventricularTachycardia = QStringLiteral("405");
    r.supraventricularCouplets = QStringLiteral("406");
    r.sdnn = QStringLiteral("101.11");
    r.sdann = QStringLiteral("102.22");
    r.sdnnIndex = QStringLiteral("103.33");
    r.rmssd = QStringLiteral("104.44");
    r.pnn50 = QStringLiteral("105.55");
    r.hf = QStringLiteral("106.66");
    r.lf = QStringLiteral("107.77");
    r.vlf = QStringLiteral("-");
    r.assessment = QStringLiteral("Sinus rhythm assessment text");
    r.guidance = QStringLiteral("Guidance text for the subject");
    return r;
}

// Turns every optional part of the summary page on, so each test switches off only what it checks.
ReportPageOptions sampleOptions()
{
    ReportPageOptions o;
    o.title = QStringLiteral("TitleOne");
    o.subtitle = QStringLiteral("TitleTwo");
    o.footer = QStringLiteral("FooterText");
    o.showEndTime = true;
    o.showGuidance = true;
    o.showSignature = true;
    return o;
}

// Encodes an image as PNG bytes, the form in which the tests hand strips and signatures to the
// report.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Paints one page, on white, into a 794 x 1123 image, which is A4 at 96 pixels per inch. The image
// comes back even when painting fails; painted then receives paintPage's result.
QImage screenPage(const ReportDocument& document, int page, bool* painted = nullptr)
{
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool ok = document.paintPage(page, painter, ReportCanvas::Units::ScreenPixels);
    painter.end();
    if (painted) {
        *painted = ok;
    }
    return image;
}

// Counts the pixels of the area, both edges included, whose channels are each within 39 of the
// colour, so antialiased edges of text and pictures still count.
int pixelsLike(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

// Any near-black pixel in the area counts as painted text or lines.
bool hasInk(const QImage& image, const QRect& area)
{
    return pixelsLike(image, area, Qt::black) > 0;
}

} // namespace

// Checks the summary page rules, signature handling, strip pages and PDF output against the
// rectangles and positions where the page layout places them.
class TestReportDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endTimeRule_data();
    void endTimeRule();
    void signature_data();
    void signature();
    void endTimeLinesOnScreen();
    void guidanceSwitch();
    void stripImages();
    void pagesPastAByteOfNumbering();
    void printStopsAfterAFailedPage_data();
    void printStopsAfterAFailedPage();
    void pdfPagesAndPositions();

private:
    // Returns pdftotext's text of the file with its layout kept; callers first check that the tool
    // exists.
    QString pdfText(const QString& pdf);
};

void TestReportDocument::endTimeRule_data()
{
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<bool>("shown");
    // The rows expect the end time to be shown for the last second of one year and hidden from the
    // first second of the next year on. It is also shown when empty, and hidden whenever the
    // switch is off, whatever the time.
    QTest::newRow("2029") << QStringLiteral("2029-12-31 23:59:59") << true << true;
    QTest::newRow("2030") << QStringLiteral("2030-01-01 00:00:00") << true << false;
    QTest::newRow("2031") << QStringLiteral("2031-06-01") << true << false;
    QTest::newRow("empty") << QString() << true << true;
    QTest::newRow("switch off") << QStringLiteral("2029-12-31") << false << false;
}

void TestReportDocument::endTimeRule()
{
    QFETCH(QString, endTime);
    QFETCH(bool, switchedOn);
    QFETCH(bool, shown);
    QCOMPARE(SummaryPage::showsEndTime(endTime, switchedOn), shown);
}

void TestReportDocument::signature_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<bool>("painted");
    QTest::addColumn<bool>("label");
    QTest::addColumn<bool>("picture");
    // A small red PNG that decodes; when shown, its picture fills most of the signature box.
    const QString red = SignatureCodec::encode(pngOf(solid(QSize(40, 20), Qt::red)));
    // With a valid signature, the label stays even when the switch hides the picture. Without a
    // signature, the switch alone decides the label. A signature that cannot be read fails the
    // whole page, with neither label nor picture.
    QTest::newRow("valid, switch on") << red << true << true << true << true;
    QTest::newRow("valid, switch off") << red << false << true << true << false;
    QTest::newRow("none, switch on") << QString() << true << true << true << false;
    QTest::newRow("none, switch off") << QString() << false << true << false << false;
    QTest::newRow("bad Base64") << QStringLiteral("not*base64") << true << false << false << false;
    // A BMP is stored uncompressed: 200 x 200 x 3 bytes inflate past the 102,400-byte limit.
    QImage big = solid(QSize(200, 200), Qt::red).convertToFormat(QImage::Format_RGB888);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "BMP");
    QTest::newRow("over the limit") << SignatureCodec::encode(bmp) << true << false << false << false;
}

void TestReportDocument::signature()
{
    QFETCH(QString, signature);
    QFETCH(bool, switchedOn);
    QFETCH(bool, painted);
    QFETCH(bool, label);
    QFETCH(bool, picture);
    ReportInformation report = sampleReport();
    report.signature = signature;
    ReportPageOptions options = sampleOptions();
    options.showSignature = switchedOn;
    const ReportDocument document(report, options);
    bool ok = false;
    const QImage page = screenPage(document, 0, &ok);
    QCOMPARE(ok, painted);
    // The label sits left of the picture box. The box is 98 x 48 = 4704 pixels, so more than 4000
    // red pixels means the picture fills most of it.
    QCOMPARE(hasInk(page, QRect(580, 850, 70, 18)), label);
    QCOMPARE(pixelsLike(page, QRect(660, 826, 98, 48), Qt::red) > 4000, picture);
    // The assessment area above the signature is painted even when the signature fails.
    QVERIFY(hasInk(page, QRect(40, 650, 700, 30)));
}

void TestReportDocument::endTimeLinesOnScreen()
{
    ReportInformation report = sampleReport();
    // Where the sample's end time line is drawn; a later end time must leave the same area empty.
    const QRect endTimeLine(460, 165, 280, 14);
    QVERIFY(hasInk(screenPage(ReportDocument(report, sampleOptions()), 0), endTimeLine));
    report.endTime = QStringLiteral("2030-01-01");
    QVERIFY(!hasInk(screenPage(ReportDocument(report, sampleOptions()), 0), endTimeLine));
}

void TestReportDocument::guidanceSwitch()
{
    ReportPageOptions options = sampleOptions();
    // Where the first line of the guidance text is drawn.
    const QRect guidanceText(40, 912, 400, 14);
    QVERIFY(hasInk(screenPage(ReportDocument(sampleReport(), options), 0), guidanceText));
    options.showGuidance = false;
    QVERIFY(!hasInk(screenPage(ReportDocument(sampleReport(), options), 0), guidanceText));
}

void TestReportDocument::stripImages()
{
    const QByteArray green = pngOf(solid(QSize(794, 1123), Qt::green));
    // A list is readable only if each strip is: one that is not an image, or is cut to its first
    // 20 bytes, makes the whole list unreadable.
    QVERIFY(ReportDocument::stripsReadable({green, green}));
    QVERIFY(!ReportDocument::stripsReadable({green, QByteArray("not an image")}));
    QVERIFY(!ReportDocument::stripsReadable({green.left(20)}));

    // A page that passes the check but breaks off inside its pixels fails when it is painted.
    const ReportDocument document(sampleReport(), sampleOptions(), {green, green, green.left(green.size() / 2)});
    // One summary page plus three strips: page 2 is the second strip and page 3 the half-cut one.
    QCOMPARE(document.pageCount(), 4);
    bool painted = false;
    const QImage page = screenPage(document, 2, &painted);
    QVERIFY(painted);
    // A full-page strip covers the page, so its middle shows the strip's green.
    QCOMPARE(page.pixelColor(400, 600), QColor(Qt::green));
    screenPage(document, 3, &painted);
    QVERIFY(!painted);
    // Page 4 lies past the last page and also reports failure.
    screenPage(document, 4, &painted);
    QVERIFY(!painted);
}

void TestReportDocument::pagesPastAByteOfNumbering()
{
    QList<QByteArray> strips;
    const QByteArray green = pngOf(solid(QSize(8, 8), Qt::green));
    // 299 green strips and then one blue strip, so pages 1 to 299 are green and page 300 is blue.
    for (int i = 0; i < 299; ++i) {
        strips.append(green);
    }
    strips.append(pngOf(solid(QSize(8, 8), Qt::blue)));
    const ReportDocument document(sampleReport(), sampleOptions(), strips);
    QCOMPARE(document.pageCount(), 301);
    bool painted = false;
    // 300 modulo 256 is 44, which is a green page, so the blue pixel shows the page index is not
    // cut to a byte.
    const QImage last = screenPage(document, 300, &painted);
    QVERIFY(painted);
    QCOMPARE(last.pixelColor(2, 2), QColor(Qt::blue));
    // Page 255 is a strip page like any other, not a second summary page.
    QCOMPARE(screenPage(document, 255).pixelColor(2, 2), QColor(Qt::green));
}

void TestReportDocument::printStopsAfterAFailedPage_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("brokenStrip"); // -1: none
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("sheets");
    // A failing page still appears as a sheet. The undecodable signature leaves only the summary
    // page. A broken second strip leaves the summary, the first strip and the broken page.
    QTest::newRow("all pages") << QString() << -1 << true << 4;
    QTest::newRow("signature that does not decode") << QStringLiteral("@@@@") << -1 << false << 1;
    QTest::newRow("second strip broken") << QString() << 1 << false << 3;
}

void TestReportDocument::printStopsAfterAFailedPage()
{
    QFETCH(QString, signature);
    QFETCH(int, brokenStrip);
    QFETCH(bool, printed);
    QFETCH(int, sheets);
    QTemporaryDir dir;
    ReportInformation report = sampleReport();
    report.signature = signature;
    const QByteArray green = pngOf(solid(QSize(8, 8), Qt::green));
    QList<QByteArray> strips{green, green, green};
    // Half a PNG serves as the broken strip, as in stripImages.
    if (brokenStrip >= 0) {
        strips[brokenStrip] = green.left(green.size() / 2);
    }
    const ReportDocument document(report, sampleOptions(), strips);
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        QCOMPARE(document.print(painter, writer), printed);
    }
    // The print result is compared before the skip, so only the sheet count needs the tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QSKIP("pdfinfo (poppler-utils) is not installed; scripts/setup installs it");
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // If pdfinfo prints no page count, the capture is empty and toInt gives 0, which fails the
    // comparison.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    QCOMPARE(pages.match(out).captured(1).toInt(), sheets);
}

QString TestReportDocument::pdfText(const QString& pdf)
{
    QProcess text;
    // -layout keeps columns in their places on the line, and "-" sends the text to standard
    // output; the wait is at most 60 s.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

void TestReportDocument::pdfPagesAndPositions()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QByteArray strip = pngOf(solid(QSize(794, 1123), Qt::white));
    const ReportDocument document(sampleReport(), sampleOptions(), {strip, strip});
    {
        QPdfWriter writer(pdf);
        // No margins, so the positions read back are measured from the paper's edges.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        QVERIFY(document.print(painter, writer));
    }

    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed, so the summary and two strips give three.
    QCOMPARE(text.count(QLatin1Char('\f')), 3);
    // Reading order: titles, the information box, the figures, the variability box, the assessment,
    // the footer.
    const QStringList order = {
        QStringLiteral("TitleOne"),
        QStringLiteral("TitleTwo"),
        QStringLiteral("数据文件名：20291213090000_01.rcd"),
        QStringLiteral("健康咨询热线"),
        QStringLiteral("报告信息"),
        QStringLiteral("姓名：Zhang"),
        QStringLiteral("分析时间：2029-12-15"),
        QStringLiteral("采集开始时间：2029-12-13"),
        QStringLiteral("性别：M"),
        QStringLiteral("设备编号：DEV0042"),
        QStringLiteral("采集结束时间：2029-12-14"),
        QStringLiteral("年龄：47"),
        QStringLiteral("联系电话：13900000001"),
        QStringLiteral("采集持续时间：26:03:04"),
        QStringLiteral("心率统计"),
        QStringLiteral("心率变异性分析"),
        QStringLiteral("112233"),
        QStringLiteral("平均心率：71"),
        QStringLiteral("长RR间期：2"),
        QStringLiteral("SDNN："),
        QStringLiteral("101.11"),
        QStringLiteral("最高心率：141"),
        QStringLiteral("T14:02"),
        QStringLiteral("SDANN："),
        QStringLiteral("102.22"),
        QStringLiteral("最低心率：48"),
        QStringLiteral("T03:30"),
        QStringLiteral("SDNNIDX："),
        QStringLiteral("103.33"),
        QStringLiteral("早搏总数：301"),
        QStringLiteral("二联律：303"),
        QStringLiteral("单发：302"),
        QStringLiteral("pNN50："),
        QStringLiteral("105.55"),
        QStringLiteral("305"),
        QStringLiteral("三联律：304"),
        QStringLiteral("成对：306"),
        QStringLiteral("HF："),
        QStringLiteral("106.66"),
        QStringLiteral("室上性节律"),
        QStringLiteral("早搏总数：401"),
        QStringLiteral("二联律：403"),
        QStringLiteral("单发：402"),
        QStringLiteral("室上速总数：405"),
        QStringLiteral("三联律：404"),
        QStringLiteral("成对：406"),
        QStringLiteral("专家评估"),
        QStringLiteral("Sinus rhythm assessment text"),
        QStringLiteral("医师签名："),
        QStringLiteral("健康指导"),
        QStringLiteral("Guidance text for the subject"),
        QStringLiteral("FooterText"),
        QStringLiteral("技术支持"),
    };
    // Rows that share their height with a heading of the other column come out in either order.
    for (const QString& expected : {QStringLiteral("rMSSD："), QStringLiteral("104.44"), QStringLiteral("LF："),
                                    QStringLiteral("107.77"), QStringLiteral("VLF："), QStringLiteral("心搏总数")}) {
        QVERIFY2(text.contains(expected), qPrintable(expected));
    }
    // Each text is searched from the end of the one before it, so the list must appear in this
    // order, with anything allowed in between.
    qsizetype from = 0;
    for (const QString& expected : order) {
        const qsizetype at = text.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing or out of order: ") + expected));
        from = at + expected.size();
    }

    const QList<PdfWord> words = PdfWords::of(pdf);
    struct Expected
    {
        QString start;
        qreal x;      // 0.1 mm
        qreal bottom; // 0.1 mm below the top edge
    };
    // Reference points on the summary page: the left edge and bottom of the first matching word on
    // page 0.
    const QList<Expected> expected = {
        {QStringLiteral("数据文件名"), 50, 290},
        {QStringLiteral("姓名"), 140, 450},
        {QStringLiteral("分析时间"), 540, 450},
        {QStringLiteral("年龄"), 140, 650},
        {QStringLiteral("单发：302"), 940, 1250},
        {QStringLiteral("专家评估"), 90, 1775},
        // 2 mm below its place, so that it stays clear of the health guidance box's line at 280 mm.
        {QStringLiteral("FooterText"), 70, 2870},
    };
    // Finds the first word on page 0 that begins with the text, so words printed together with
    // their values still match by prefix.
    const auto wordStarting = [&](const QString& start) {
        return std::find_if(words.cbegin(), words.cend(),
                            [&](const PdfWord& w) { return w.page == 0 && w.text.startsWith(start); });
    };
    for (const Expected& e : expected) {
        const auto word = wordStarting(e.start);
        QVERIFY2(word != words.cend(), qPrintable(e.start));
        // PdfWord coordinates are compared in millimetres, so the tenths are divided by 10, and
        // 0.5 mm is allowed either way.
        QVERIFY2(qAbs(word->xMin - e.x / 10) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(e.start).arg(word->xMin)));
        QVERIFY2(qAbs(word->yMax - e.bottom / 10) < 0.5,
                 qPrintable(QStringLiteral("%1 bottom %2 mm").arg(e.start).arg(word->yMax)));
    }
    // The variability labels end at one edge, their values start 2 mm right of it.
    const auto sdnn = wordStarting(QStringLiteral("SDNN"));
    const auto vlf = wordStarting(QStringLiteral("VLF"));
    const auto value = wordStarting(QStringLiteral("101.11"));
    QVERIFY(sdnn != words.cend() && vlf != words.cend() && value != words.cend());
    // The first and last variability labels end at the same right edge, so the labels are
    // right-aligned.
    QVERIFY2(qAbs(sdnn->xMax - vlf->xMax) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(sdnn->xMax).arg(vlf->xMax)));
    QVERIFY2(qAbs(value->xMin - sdnn->xMax - 2) < 0.5, qPrintable(QString::number(value->xMin - sdnn->xMax)));
}

QTEST_MAIN(TestReportDocument)
#include "test_reportdocument.moc"
