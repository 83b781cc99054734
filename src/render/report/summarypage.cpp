/*
 * Paints the summary page onto a ReportCanvas. SummaryLayout places the measured texts; this code
 * draws them among the fixed boxes and headings, then the assessment and guidance, then the
 * signature. The geometry set and the layout come from the same units. A signature that cannot be
 * decoded fails the whole page.
 */
#include "render/report/summarypage.h"

#include "core/common/uitext.h"
#include "core/data/reportinformation.h"
#include "core/report/signaturecodec.h"
#include "render/report/reportpageoptions.h"
#include "render/report/summarygeometry.h"
#include "render/report/summarylayout.h"

#include <QImage>

namespace SummaryPage {

namespace {

using namespace SummaryGeometry;

void box(ReportCanvas& canvas, const Box& b)
{
    canvas.box(b.x1, b.y1, b.x2, b.y2);
}

void wrapped(ReportCanvas& canvas, const Box& b, const QString& text)
{
    canvas.wrappedText(b.x1, b.y1, b.x2, b.y2, text);
}

void draw(ReportCanvas& canvas, const QString& face, const std::vector<SummaryLayout::Text>& texts)
{
    // Each text sets its own font height, since the layout may have shrunk it; a nonzero cutAt
    // selects the drawing that cuts the text at that edge.
    for (const SummaryLayout::Text& t : texts) {
        canvas.setFont(face, t.height);
        switch (t.anchor) {
        case SummaryLayout::Anchor::Start:
            if (t.cutAt != 0) {
                canvas.textFromCut(t.x, t.y, t.cutAt, t.text);
            } else {
                canvas.textFrom(t.x, t.y, t.text);
            }
            break;
        case SummaryLayout::Anchor::End:
            canvas.textTo(t.x, t.y, t.text);
            break;
        case SummaryLayout::Anchor::Centre:
            canvas.textCentred(t.x, t.y, t.text);
            break;
        }
    }
}

} // namespace

bool showsEndTime(const QString& endTime, bool switchedOn)
{
    // The end time shows only when the switch is on and its first four characters sort as text
    // before "2030"; any prefix from "2030" upward hides it.
    return switchedOn && endTime.left(4) < QLatin1String("2030");
}

bool paint(QPainter& painter, ReportCanvas::Units units, const ReportInformation& report,
           const ReportPageOptions& options)
{
    const Set& g = units == ReportCanvas::Units::ScreenPixels ? Screen : Printer;
    ReportCanvas canvas(painter, units);

    const SummaryLayout::Page layout = SummaryLayout::place(units, report, options);
    const int body = SummaryLayout::bodyHeight(units, options.fontFace);
    draw(canvas, options.fontFace, layout.titles);

    box(canvas, g.information);
    box(canvas, g.heartRate);
    box(canvas, g.ventricular);
    box(canvas, g.supraventricular);
    box(canvas, g.variability);
    // draw leaves the font of its last text, which may be smaller, so the body font is set again
    // for the headings.
    canvas.setFont(options.fontFace, body);
    constexpr int Headings[4] = {5006, 5007, 5008, 5009};
    for (int i = 0; i < 4; ++i) {
        canvas.textFrom(g.headingX, g.headingY[i], UiText::text(Headings[i]));
    }
    canvas.textFrom(g.variabilityHeading.x, g.variabilityHeading.y, UiText::text(5035));
    draw(canvas, options.fontFace, layout.figures);
    // The font is reset again after the figures, for the assessment and guidance headings.
    canvas.setFont(options.fontFace, body);

    // Without guidance, one taller box holds the assessment alone.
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

    const QString signatureLabel = UiText::text(5034);
    const int signatureLabelX = SummaryLayout::signatureLabelX(units, options.fontFace, signatureLabel);
    // With no signature, the label appears only when the switch is on, and the page still counts
    // as painted.
    if (report.signature.isEmpty()) {
        if (options.showSignature) {
            canvas.textBelow(signatureLabelX, g.signatureLabel.y, signatureLabel);
        }
        return true;
    }
    const std::optional<QByteArray> picture = SignatureCodec::decode(report.signature);
    if (!picture) {
        return false;
    }
    // Once a signature decodes, the label is drawn even with the switch off; only the picture
    // depends on the switch.
    canvas.textBelow(signatureLabelX, g.signatureLabel.y, signatureLabel);
    if (options.showSignature) {
        // A picture the image decoders do not know draws nothing, as the platform's loader did.
        const QImage image = QImage::fromData(*picture);
        const Box& at = g.signaturePicture;
        // The last two values are width and height; on paper the height is negative, so the
        // picture extends downward from its corner.
        canvas.picture(at.x1, at.y1, at.x2, at.y2, image);
    }
    return true;
}

} // namespace SummaryPage
