/*
 * Positions child widgets from LayoutPosition records and paints an optional background. place()
 * stores a child's position and natural size and sets its geometry at once against the panel's
 * current size. Each resize re-resolves every record, descending into nested panels.
 * refreshNatural() renews the natural size for corner-only placements. The background is a colour
 * fill with a pixmap stretched over it.
 */
#include "ui/kui/layoutpanel.h"

#include <QPainter>

LayoutPanel::LayoutPanel(QWidget* parent)
    : QWidget(parent)
{
}

void LayoutPanel::place(QWidget* child, const LayoutPosition& position, const QSize& natural)
{
    m_placements.append({child, position, natural});
    child->setGeometry(position.resolve(size(), natural));
}

void LayoutPanel::refreshNatural(QWidget* child)
{
    for (Placement& placement : m_placements) {
        // Only corner-only positions use the natural size; rectangles ignore it.
        if (placement.child == child && !placement.position.hasSize()) {
            placement.natural = child->sizeHint();
            child->setGeometry(placement.position.resolve(size(), placement.natural));
        }
    }
}

void LayoutPanel::setBackground(const QPixmap& image, const QColor& colour)
{
    m_background = image;
    m_colour = colour;
    update();
}

void LayoutPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void LayoutPanel::paintEvent(QPaintEvent*)
{
    // With neither a colour nor a pixmap, nothing is painted.
    if (m_background.isNull() && !m_colour.isValid())
        return;
    QPainter p(this);
    if (m_colour.isValid())
        p.fillRect(rect(), m_colour);
    if (!m_background.isNull())
        p.drawPixmap(rect(), m_background);
}

void LayoutPanel::relayout()
{
    for (const Placement& placement : std::as_const(m_placements)) {
        placement.child->setGeometry(placement.position.resolve(size(), placement.natural));
        // A nested group is laid out again even when its own size did not change.
        if (auto* group = qobject_cast<LayoutPanel*>(placement.child))
            group->relayout();
    }
}
