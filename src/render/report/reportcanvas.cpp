/*
 * Paints the summary page from either hand-laid coordinate set. The constructor saves the painter
 * and maps the whole A4 sheet onto its device through window and viewport, and the destructor
 * restores it, so a canvas must not outlive the painting it wraps. Drawing calls turn sheet
 * coordinates into painter coordinates through at and between, which flip the printer's negative y
 * by a sign, then place text by its font metrics. Calls that clip or change the box pen save and
 * restore around themselves.
 */
#include "render/report/reportcanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// The page as each coordinate set knows it: an A4 sheet at 96 dots per inch, or in 0.1 mm.
constexpr QSize ScreenSheet(794, 1123);
// 210 x 297 mm in tenths of a millimetre.
constexpr QSize PrinterSheet(2100, 2970);

const QColor BoxPen(138, 138, 138);
constexpr int BoxPenWidth = 2;
// The boxes' corners are quarter ellipses of 20 x 20 units.
constexpr qreal CornerRadius = 10;

} // namespace

ReportCanvas::ReportCanvas(QPainter& painter, Units units)
    : m_painter(painter)
    , m_ySign(units == Units::ScreenPixels ? 1.0 : -1.0)
{
    m_painter.save();
    const QSize sheet = units == Units::ScreenPixels ? ScreenSheet : PrinterSheet;
    const QPaintDevice* device = m_painter.device();
    // The transform is reset so that earlier transforms do not compose with the sheet mapping; a
    // 794-unit-wide sheet on a 1588-pixel device is then scaled by 2.
    m_painter.resetTransform();
    m_painter.setViewport(0, 0, device->width(), device->height());
    m_painter.setWindow(0, 0, sheet.width(), sheet.height());
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Text is drawn on an opaque white cell, so a heading placed across a box's top edge interrupts it.
    m_painter.setBackgroundMode(Qt::OpaqueMode);
    m_painter.setBackground(Qt::white);
    m_painter.setPen(Qt::black);
    m_painter.setBrush(Qt::white);
}

ReportCanvas::~ReportCanvas()
{
    m_painter.restore();
}

QFont ReportCanvas::fontOf(const QString& face, int height)
{
    QFont font;
    if (!face.isEmpty()) {
        font.setFamily(face);
    }
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    font.setPixelSize(height);
    const qreal cell = QFontMetricsF(font).height();
    if (cell > 0) {
        // Rescales so the cell matches the requested height: asked for 40 with a measured cell of
        // 46, the pixel size becomes round(1600 / 46) = 35; the floor of 1 keeps the size valid.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * height / cell))));
    }
    return font;
}

void ReportCanvas::setFont(const QString& face, int height)
{
    m_painter.setFont(fontOf(face, height));
}

QPointF ReportCanvas::at(int x, int y) const
{
    return QPointF(x, m_ySign * y);
}

QRectF ReportCanvas::between(int x1, int y1, int x2, int y2) const
{
    // Normalized, so the corners may come in any order; after the flip a printer rectangle's y1 is
    // usually below y2.
    return QRectF(at(x1, y1), at(x2, y2)).normalized();
}

qreal ReportCanvas::width(const QString& text) const
{
    return QFontMetricsF(m_painter.font()).horizontalAdvance(text);
}

void ReportCanvas::textAtBaseline(qreal x, qreal baseline, const QString& text)
{
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(x, baseline), text);
}

void ReportCanvas::textFrom(int x, int y, const QString& text)
{
    const QPointF bottom = at(x, y);
    // The bottom edge is at y, so the baseline sits one descent above it.
    textAtBaseline(bottom.x(), bottom.y() - QFontMetricsF(m_painter.font()).descent(), text);
}

void ReportCanvas::textTo(int x, int y, const QString& text)
{
    const QPointF bottom = at(x, y);
    textAtBaseline(bottom.x() - width(text), bottom.y() - QFontMetricsF(m_painter.font()).descent(), text);
}

void ReportCanvas::textCentred(int x, int y, const QString& text)
{
    const QPointF bottom = at(x, y);
    textAtBaseline(bottom.x() - width(text) / 2, bottom.y() - QFontMetricsF(m_painter.font()).descent(), text);
}

void ReportCanvas::textFromCut(int x, int y, int cutAt, const QString& text)
{
    const QFontMetricsF metrics(m_painter.font());
    m_painter.save();
    // The clip runs from x to cutAt and one font height up from the bottom edge; IntersectClip
    // keeps any clip already set.
    m_painter.setClipRect(between(x, y, cutAt, y).adjusted(0, -metrics.height(), 0, 0), Qt::IntersectClip);
    textFrom(x, y, text);
    m_painter.restore();
}

void ReportCanvas::textBelow(int x, int y, const QString& text)
{
    const QPointF top = at(x, y);
    // The top edge is at y, so the baseline sits one ascent below it.
    textAtBaseline(top.x(), top.y() + QFontMetricsF(m_painter.font()).ascent(), text);
}

void ReportCanvas::wrappedText(int x1, int y1, int x2, int y2, const QString& text)
{
    const QRectF area = between(x1, y1, x2, y2);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_painter.save();
    m_painter.setClipRect(area, Qt::IntersectClip);
    m_painter.setPen(Qt::black);
    m_painter.drawText(area, text, option);
    m_painter.restore();
}

void ReportCanvas::box(int x1, int y1, int x2, int y2)
{
    m_painter.save();
    m_painter.setPen(QPen(BoxPen, BoxPenWidth));
    m_painter.setBrush(Qt::white);
    // Corners round with the 10-unit radius in sheet units, so they scale with the sheet.
    m_painter.drawRoundedRect(between(x1, y1, x2, y2), CornerRadius, CornerRadius);
    m_painter.restore();
}

void ReportCanvas::picture(int x, int y, int width, int height, const QImage& image)
{
    // The image is stretched to the rectangle whatever its own size.
    m_painter.drawImage(between(x, y, x + width, y + height), image);
}
