#include "ui/report/printprevwnd.h"

#include "render/report/reportdocument.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

CPrintPrevWnd::CPrintPrevWnd(const ReportDocument& document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
    , m_pageCount(document.pageCount())
    , m_cache(static_cast<std::size_t>(m_pageCount))
{
    setObjectName(QStringLiteral("preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(PageWidth, PageHeight * m_pageCount);
}

const QImage& CPrintPrevWnd::page(int index)
{
    QImage& cached = m_cache.at(static_cast<std::size_t>(index));
    if (cached.isNull()) {
        // Every page starts on white paper; a page that fails to paint shows what was painted of it.
        cached = QImage(PageWidth, PageHeight, QImage::Format_RGB32);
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
    const int first = std::max(0, exposed.top() / PageHeight);
    const int last = std::min(m_pageCount - 1, exposed.bottom() / PageHeight);
    for (int index = first; index <= last; ++index) {
        painter.drawImage(QPoint(0, index * PageHeight), page(index));
    }
}
