#include "ecggrid.h"

#include "ecgstyle.h"

#include <QPainter>

namespace EcgGrid {

namespace {

void drawLines(QPainter& painter, QSize size, int step, QRgb colour)
{
    painter.setPen(QPen(QColor::fromRgba(colour), 0));
    for (int i = 0; i <= size.width() / step; ++i) {
        painter.drawLine(i * step, 0, i * step, size.height());
    }
    for (int i = 0; i <= size.height() / step; ++i) {
        painter.drawLine(0, i * step, size.width(), i * step);
    }
}

} // namespace

void paint(QPainter& painter, QSize size, int pitch)
{
    painter.fillRect(QRect(QPoint(0, 0), size), QColor::fromRgba(EcgStyle::Background));
    if (pitch >= 10) {
        drawLines(painter, size, pitch, EcgStyle::LargeSquare);
    }
    const int small = pitch / 5;
    if (small > 3) {
        drawLines(painter, size, small, EcgStyle::SmallSquare);
    }
}

QImage render(QSize size, int pitch)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    QPainter painter(&image);
    paint(painter, size, pitch);
    return image;
}

} // namespace EcgGrid
