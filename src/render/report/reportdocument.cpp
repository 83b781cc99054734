#include "render/report/reportdocument.h"

#include "render/report/summarypage.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <utility>

namespace {

// Strip images are A4 sheets at 96 dots per inch; on paper they fill the sheet at that scale instead
// of shrinking to the printer's own dots.
constexpr QSize StripSheet(794, 1123);

} // namespace

ReportDocument::ReportDocument(ReportInformation report, ReportPageOptions options, QList<QImage> strips)
    : m_report(std::move(report))
    , m_options(std::move(options))
    , m_strips(std::move(strips))
{
}

std::optional<QList<QImage>> ReportDocument::decodeStrips(const QList<QByteArray>& pages)
{
    QList<QImage> images;
    images.reserve(pages.size());
    for (const QByteArray& page : pages) {
        QImage image = QImage::fromData(page);
        if (image.isNull()) {
            return std::nullopt;
        }
        images.append(std::move(image));
    }
    return images;
}

bool ReportDocument::paintPage(int page, QPainter& painter, ReportCanvas::Units units) const
{
    if (page == 0) {
        return SummaryPage::paint(painter, units, m_report, m_options);
    }
    if (page < 0 || page > m_strips.size()) {
        return false;
    }
    painter.save();
    const QPaintDevice* device = painter.device();
    painter.resetTransform();
    painter.setViewport(0, 0, device->width(), device->height());
    painter.setWindow(0, 0, StripSheet.width(), StripSheet.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), m_strips.at(page - 1));
    painter.restore();
    return true;
}

bool ReportDocument::print(QPainter& painter, QPagedPaintDevice& device) const
{
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device.newPage()) {
            return false;
        }
        painter.save();
        const bool painted = paintPage(page, painter, ReportCanvas::Units::TenthMillimetres);
        painter.restore();
        if (!painted) {
            return false;
        }
    }
    return true;
}
