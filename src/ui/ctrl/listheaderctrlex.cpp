/*
 * Paints the lists' header. Each section and the empty band after the last column get the same
 * background, so the header looks continuous across the full width. Sections add separators and a
 * centred, elided title read from the model.
 */
#include "ui/ctrl/listheaderctrlex.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor kLine(0xC3, 0xC3, 0xC3);

} // namespace

CListHeaderCtrlEx::CListHeaderCtrlEx(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setFixedHeight(kHeight);
    // The report list keeps a 5-pixel column the page needs but the user need not see.
    setMinimumSectionSize(1);
}

QSize CListHeaderCtrlEx::sizeHint() const
{
    // The height is pinned to kHeight whatever the style suggests; only the width comes from the
    // base.
    return QSize(QHeaderView::sizeHint().width(), kHeight);
}

void CListHeaderCtrlEx::paintBackground(QPainter& painter, const QRect& rect) const
{
    painter.fillRect(rect, Qt::white);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, QColor(0x3A, 0xC5, 0xCF));
    gradient.setColorAt(1, QColor(0x9E, 0xE0, 0xE5));
    // The gradient is inset by one pixel, so the white fill underneath shows as a frame round it.
    painter.fillRect(rect.adjusted(1, 1, -1, -1), gradient);
    painter.setPen(kLine);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void CListHeaderCtrlEx::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    // The band beyond the last column carries the same background.
    const int last = count() - 1;
    // With no columns the band starts at 0 and covers the whole viewport; sectionViewportPosition
    // already includes any horizontal scroll.
    const int end = last < 0 ? 0 : sectionViewportPosition(last) + sectionSize(last);
    if (end < viewport()->width()) {
        QPainter painter(viewport());
        paintBackground(painter, QRect(end, 0, viewport()->width() - end, height()));
    }
}

void CListHeaderCtrlEx::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    // The background spans the full header height from the top, not just the section rect handed
    // in.
    paintBackground(*painter, QRect(rect.left(), 0, rect.width(), height()));
    painter->setPen(kLine);
    // A grey separator sits one pixel in from the edge, shortened at top and bottom, with a white
    // line on the edge itself.
    painter->drawLine(rect.right() - 1, rect.top() + 2, rect.right() - 1, rect.bottom() - 3);
    painter->setPen(Qt::white);
    painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    // Without a model the title is empty.
    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QRect textRect = rect.adjusted(5, 0, -5, 0);
    painter->setPen(Qt::black);
    painter->setFont(font());
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));
    // Restoring undoes this section's pen and font changes before the painter is reused for the
    // next section.
    painter->restore();
}
