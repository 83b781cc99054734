/*
 * Holds one report's summary data, page options and encoded strip images, and paints or prints
 * them page by page. Page 0 is the summary; page n decodes the n-th strip on demand and draws it
 * over the whole device as an A4 sheet at 96 dots per inch. fetchStrips rejects the whole set when
 * any strip cannot be read. print walks the pages pageCount reports in order, stopping at the
 * first failure.
 */
#include "render/report/reportdocument.h"

#include "core/common/log.h"
#include "core/report/stripfetch.h"
#include "render/report/summarypage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>

#include <utility>

namespace {

// Strip images are A4 sheets at 96 dots per inch; on paper they fill the sheet at that scale instead
// of shrinking to the printer's own dots.
constexpr QSize StripSheet(794, 1123);

} // namespace

ReportDocument::ReportDocument(ReportInformation report, ReportPageOptions options, QList<QByteArray> strips)
    : m_report(std::move(report))
    , m_options(std::move(options))
    , m_strips(std::move(strips))
{
}

bool ReportDocument::stripsReadable(const QList<QByteArray>& pages)
{
    // Only the header is checked (format and size), not a full decode; an empty list passes.
    for (const QByteArray& page : pages) {
        QBuffer buffer;
        buffer.setData(page);
        QImageReader reader(&buffer);
        if (!reader.canRead() || !reader.size().isValid()) {
            return false;
        }
    }
    return true;
}

std::optional<QList<QByteArray>> ReportDocument::fetchStrips(const QString& dataId, const WorkDeadline* deadline,
                                                             TransportFailure* failure)
{
    std::optional<QList<QByteArray>> pages = StripFetch::fetchForReport(dataId, deadline, failure);
    if (pages && !stripsReadable(*pages)) {
        MLOG_DEBUG(QStringLiteral("报告页图像无法解码"));
        // The failure is reported only to a caller that passed somewhere to put it.
        if (failure != nullptr) {
            *failure = TransportFailure::BadReply;
        }
        return std::nullopt;
    }
    return pages;
}

bool ReportDocument::paintPage(int page, QPainter& painter, ReportCanvas::Units units) const
{
    if (page == 0) {
        return SummaryPage::paint(painter, units, m_report, m_options);
    }
    // Page n shows strip n - 1, so strip pages run from 1 to the number of strips.
    if (page < 0 || page > m_strips.size()) {
        return false;
    }
    const QImage image = QImage::fromData(m_strips.at(page - 1));
    if (image.isNull()) {
        return false;
    }
    // The sheet mapping is undone by restore, so the caller's painter state is unchanged.
    painter.save();
    const QPaintDevice* device = painter.device();
    painter.resetTransform();
    painter.setViewport(0, 0, device->width(), device->height());
    painter.setWindow(0, 0, StripSheet.width(), StripSheet.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // One image pixel per sheet unit, so a 794 x 1123 image fills the device.
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
    return true;
}

bool ReportDocument::print(QPainter& painter, QPagedPaintDevice& device) const
{
    for (int page = 0; page < pageCount(); ++page) {
        // The device starts with one page, so a new page is opened only before each later page.
        if (page > 0 && !device.newPage()) {
            return false;
        }
        // Each page gets a fresh painter state, so settings made for the summary do not reach the
        // strips.
        painter.save();
        const bool painted = paintPage(page, painter, ReportCanvas::Units::TenthMillimetres);
        painter.restore();
        if (!painted) {
            return false;
        }
    }
    return true;
}
