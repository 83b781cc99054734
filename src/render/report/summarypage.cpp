#include "render/report/summarypage.h"

#include "core/common/uitext.h"
#include "core/data/reportinformation.h"
#include "core/report/signaturecodec.h"
#include "render/report/reportpageoptions.h"
#include "render/report/summarygeometry.h"

#include <QImage>

namespace SummaryPage {

namespace {

using namespace SummaryGeometry;

const QString SimSun = QStringLiteral("宋体");

Point pick(const FieldLine& line, ReportCanvas::Units units)
{
    return units == ReportCanvas::Units::ScreenPixels ? line.screen : line.printer;
}

void fieldLine(ReportCanvas& canvas, const FieldLine& line, ReportCanvas::Units units, const ReportInformation& report)
{
    const Point p = pick(line, units);
    const QString label = line.label != 0 ? UiText::text(line.label) : QString();
    canvas.textFrom(p.x, p.y, label + report.*line.field);
}

void box(ReportCanvas& canvas, const Box& b)
{
    canvas.box(b.x1, b.y1, b.x2, b.y2);
}

void wrapped(ReportCanvas& canvas, const Box& b, const QString& text)
{
    canvas.wrappedText(b.x1, b.y1, b.x2, b.y2, text);
}

} // namespace

bool showsEndTime(const QString& endTime, bool switchedOn)
{
    return switchedOn && endTime.left(4) < QLatin1String("2030");
}

QString durationText(int seconds)
{
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

bool paint(QPainter& painter, ReportCanvas::Units units, const ReportInformation& report,
           const ReportPageOptions& options)
{
    const Set& g = units == ReportCanvas::Units::ScreenPixels ? Screen : Printer;
    ReportCanvas canvas(painter, units);

    canvas.setFont(options.fontFace, g.titleFont);
    canvas.textCentred(g.title.x, g.title.y, options.title);
    canvas.setFont(options.fontFace, options.fontFace == SimSun ? g.bodyFontSimSun : g.bodyFont);
    canvas.textCentred(g.subtitle.x, g.subtitle.y, options.subtitle);
    canvas.textFrom(g.fileName.x, g.fileName.y, UiText::text(5005) + report.fileName);
    canvas.textTo(g.hotlineEnd.x, g.hotlineEnd.y, UiText::text(5003));
    canvas.textFrom(g.footer.x, g.footer.y, options.footer);
    canvas.textTo(g.creditEnd.x, g.creditEnd.y, UiText::text(5045));

    box(canvas, g.information);
    box(canvas, g.heartRate);
    box(canvas, g.ventricular);
    box(canvas, g.supraventricular);
    box(canvas, g.variability);
    constexpr int Headings[4] = {5006, 5007, 5008, 5009};
    for (int i = 0; i < 4; ++i) {
        canvas.textFrom(g.headingX, g.headingY[i], UiText::text(Headings[i]));
    }
    canvas.textFrom(g.variabilityHeading.x, g.variabilityHeading.y, UiText::text(5035));

    for (const FieldLine& line : FieldLines) {
        fieldLine(canvas, line, units, report);
    }
    if (showsEndTime(report.endTime, options.showEndTime)) {
        fieldLine(canvas, EndTimeLine, units, report);
        const Point d = units == ReportCanvas::Units::ScreenPixels ? DurationScreen : DurationPrinter;
        canvas.textFrom(d.x, d.y, UiText::text(DurationLabel) + durationText(report.duration));
    }
    for (const FieldLine& line : FigureLines) {
        fieldLine(canvas, line, units, report);
    }
    for (int i = 0; i < 8; ++i) {
        const VariabilityRow& row = VariabilityRows[i];
        canvas.textTo(g.variabilityLabelEnd, g.variabilityRowY[i], UiText::text(row.label));
        canvas.textFrom(g.variabilityValueStart, g.variabilityRowY[i], report.*row.field);
    }

    if (options.showGuidance) {
        box(canvas, g.assessmentBox);
        box(canvas, g.guidanceBox);
        canvas.textFrom(g.assessmentHeading.x, g.assessmentHeading.y, UiText::text(5010));
        canvas.textFrom(g.guidanceHeading.x, g.guidanceHeading.y, UiText::text(5011));
        wrapped(canvas, g.assessmentText, report.assessment);
        wrapped(canvas, g.guidanceText, report.guidance);
    } else {
        box(canvas, g.assessmentOnlyBox);
        canvas.textFrom(g.assessmentHeading.x, g.assessmentHeading.y, UiText::text(5010));
        wrapped(canvas, g.assessmentOnlyText, report.assessment);
    }

    if (report.signature.isEmpty()) {
        if (options.showSignature) {
            canvas.textBelow(g.signatureLabel.x, g.signatureLabel.y, UiText::text(5034));
        }
        return true;
    }
    const std::optional<QByteArray> picture = SignatureCodec::decode(report.signature);
    if (!picture) {
        return false;
    }
    canvas.textBelow(g.signatureLabel.x, g.signatureLabel.y, UiText::text(5034));
    if (options.showSignature) {
        // A picture the image decoders do not know draws nothing, as the platform's loader did.
        const QImage image = QImage::fromData(*picture);
        const Box& at = g.signaturePicture;
        canvas.picture(at.x1, at.y1, at.x2, at.y2, image);
    }
    return true;
}

} // namespace SummaryPage
