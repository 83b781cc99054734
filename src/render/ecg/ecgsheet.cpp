#include "ecgsheet.h"

#include "core/ecg/ecgsamples.h"
#include "ecgstyle.h"
#include "waveview.h"
#include "zoomsteps.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace EcgSheet {

namespace {

struct TraceSize
{
    double widthMm = 0;
    double heightMm = 0;
};

TraceSize traceSize(const Content& content)
{
    if (content.samples == nullptr || content.samples->info().samplingRate <= 0 || content.sampleCount <= 0) {
        return {};
    }
    const EcgRecordingInfo& info = content.samples->info();
    const EcgLeads::Flags shown = content.leads.shownOf(info.displayed);
    const auto rows = std::count_if(shown.begin(), shown.end(), [](std::uint8_t flag) { return flag != 0; });
    PaperScale scale;
    scale.mmPerMillivolt = content.mmPerMillivolt;
    // A large square is 5 mm.
    return {double(content.sampleCount) / info.samplingRate * content.mmPerSecond,
            double(rows) * scale.rowSquares() * 5.0};
}

} // namespace

double shrinkToFit(QSizeF pageMm, const Content& content)
{
    const TraceSize size = traceSize(content);
    if (size.widthMm <= 0 || size.heightMm <= 0) {
        return 0;
    }
    const double width = pageMm.width() - 2 * MarginMm;
    const double height = pageMm.height() - 2 * MarginMm - HeaderMm;
    return std::clamp(std::min(width / size.widthMm, height / size.heightMm), 0.0, 1.0);
}

QSizeF a4For(const Content& content)
{
    const QSizeF upright = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QSizeF across = upright.transposed();
    return shrinkToFit(upright, content) > shrinkToFit(across, content) ? upright : across;
}

QFont headerFont(const Content& content, int widthPixels)
{
    QFont font(content.fontFamily);
    font.setPixelSize(qRound(3.5 * PixelsPerMm));
    const int advance = QFontMetrics(font).horizontalAdvance(content.header);
    if (advance > widthPixels) {
        font.setPixelSize(std::max(1, font.pixelSize() * widthPixels / advance));
        // Glyph widths do not shrink exactly in proportion to the size.
        while (font.pixelSize() > 1 && QFontMetrics(font).horizontalAdvance(content.header) > widthPixels) {
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    return font;
}

QImage render(QSizeF pageMm, const Content& content)
{
    const double shrink = shrinkToFit(pageMm, content);
    if (shrink <= 0) {
        return {};
    }
    QImage page(qRound(pageMm.width() * PixelsPerMm), qRound(pageMm.height() * PixelsPerMm), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const int margin = qRound(MarginMm * PixelsPerMm);
    const QRect headerBox(margin, margin, page.width() - 2 * margin, qRound(HeaderMm * PixelsPerMm));
    painter.setFont(headerFont(content, headerBox.width()));
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.drawText(headerBox, Qt::AlignLeft | Qt::AlignTop, content.header);

    // The view lays out the paper: the same grid, baselines and traces as on screen, in the paper's
    // colours, with its corner text (the elapsed time) at the top left of the traces.
    PaperScale scale;
    scale.mmPerSecond = content.mmPerSecond;
    scale.mmPerMillivolt = content.mmPerMillivolt;
    scale.pixelsPerMm = PixelsPerMm * shrink;
    WaveView view;
    view.setPalette(EcgStyle::Paper);
    view.setFontFamily(content.fontFamily);
    // Lead names 3 mm high, readable on paper as the header is.
    view.setTextPixelSize(qRound(3 * PixelsPerMm * shrink));
    view.setPaperScale(scale);
    view.setLeadChoice(content.leads);
    view.setData(content.samples);
    view.reset();
    // Sized in whole large squares of the view's own pitch, so that the rows and the samples across
    // are exactly those laid out.
    const EcgRecordingInfo& info = content.samples->info();
    const int pitch = scale.pitch(ZoomSteps::Default);
    const QSize traces(
        static_cast<int>(std::ceil(content.sampleCount * pitch * 5.0 / info.samplingRate * scale.timeFactor())),
        static_cast<int>(std::lround(traceSize(content).heightMm / 5.0)) * pitch);
    view.relayout(traces);
    view.redrawAt(static_cast<int>(content.position));
    // The first lead's row sits one row down in the view's waveform image.
    view.setVerticalOffset(view.layout().rowHeight());
    painter.translate(margin, margin + qRound(HeaderMm * PixelsPerMm));
    painter.setClipRect(QRect(QPoint(0, 0), traces));
    view.paint(painter);
    return page;
}

} // namespace EcgSheet
