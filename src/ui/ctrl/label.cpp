/*
 * Paints a centred QLabel and, when framed, draws a one-pixel rectangle over it in the frame
 * colour.
 */
#include "ui/ctrl/label.h"

#include <QPainter>

CLabel::CLabel(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void CLabel::setFramed(bool framed)
{
    m_framed = framed;
    update();
}

void CLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_framed)
        return;
    QPainter p(this);
    p.setPen(QColor(0x7F, 0x9D, 0xB9));
    // The -1 adjustments keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
