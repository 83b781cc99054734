/*
 * Shows the document's pages stacked in one column, each scaled to the widget's width, and renders
 * each page lazily into a per-page image cache. Height-for-width layout keeps the widget's height
 * at pageCount page heights for the width shown. paintEvent draws only the pages that overlap the
 * exposed rectangle. resizeEvent empties the cache on a width change, so the pages are rendered
 * again at the new width.
 */
#include "ui/report/printprevwnd.h"

#include "render/report/reportdocument.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Keeps the A4 aspect ratio, rounded to the nearest pixel: a width of 397 gives 397 × 1123 / 794 =
// 561.5, which rounds to 562.
int pageHeightFor(int width)
{
    return static_cast<int>(
        std::lround(static_cast<double>(width) * CPrintPrevWnd::PageHeight / CPrintPrevWnd::PageWidth));
}

} // namespace

CPrintPrevWnd::CPrintPrevWnd(const ReportDocument& document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
    , m_pageCount(document.pageCount())
    , m_cache(static_cast<std::size_t>(m_pageCount))
{
    setObjectName(QStringLiteral("preview"));
    // Qt does not clear the background before paintEvent; the page images drawn there supply it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumWidth(PageWidth);
    resize(sizeHint());
}

int CPrintPrevWnd::heightForWidth(int width) const
{
    // The width is clamped like the maximum width: 1000 counts as 794, so 3 pages need 3 × 1123 =
    // 3369.
    return pageHeightFor(std::min(width, static_cast<int>(PageWidth))) * m_pageCount;
}

QSize CPrintPrevWnd::sizeHint() const
{
    return QSize(PageWidth, PageHeight * m_pageCount);
}

int CPrintPrevWnd::pageHeight() const
{
    return pageHeightFor(width());
}

const QImage& CPrintPrevWnd::page(int index)
{
    // at() checks the index, so one outside the page range throws rather than reading past the
    // cache.
    QImage& cached = m_cache.at(static_cast<std::size_t>(index));
    if (cached.isNull()) {
        // Every page starts on white paper; a page that fails to paint shows what was painted of it.
        cached = QImage(width(), pageHeight(), QImage::Format_RGB32);
        cached.fill(Qt::white);
        QPainter painter(&cached);
        m_document.paintPage(index, painter, ReportCanvas::Units::ScreenPixels);
    }
    return cached;
}

void CPrintPrevWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    // The minimum of 1 keeps a zero-width widget, whose page height is 0, from dividing by zero.
    const int height = std::max(1, pageHeight());
    // Example: page height 562 and exposed rows 600..1200 give pages 1 to 2, with the last clamped
    // to the final page.
    const int first = std::max(0, exposed.top() / height);
    const int last = std::min(m_pageCount - 1, exposed.bottom() / height);
    for (int index = first; index <= last; ++index) {
        painter.drawImage(QPoint(0, index * height), page(index));
    }
}

void CPrintPrevWnd::resizeEvent(QResizeEvent* event)
{
    // Pages painted at another width would be shown cut or stretched.
    if (event->size().width() != event->oldSize().width()) {
        // A change of height alone keeps the rendered pages.
        std::fill(m_cache.begin(), m_cache.end(), QImage());
    }
    QWidget::resizeEvent(event);
}
