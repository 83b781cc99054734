#include "ecggrid.h"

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

void paint(QPainter& painter, QSize size, int pitch, const EcgStyle::Palette& palette)
{
    painter.fillRect(QRect(QPoint(0, 0), size), QColor::fromRgba(palette.background));
    if (pitch >= 10) {
        drawLines(painter, size, pitch, palette.largeSquare);
    }
    const int small = pitch / 5;
    if (small > 3) {
        drawLines(painter, size, small, palette.smallSquare);
    }
}

QImage render(QSize size, int pitch, const EcgStyle::Palette& palette)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    QPainter painter(&image);
    // Hairlines in a translucent colour are painted pixel by pixel (about 0.2 s for a full-HD sheet at
    // 1x); the paper repeats every large square whenever the small squares divide it (at every zoom
    // step), so one square is painted and laid out as tiles, with the same pixels.
    const int small = pitch / 5;
    if (pitch <= 0 || (small > 3 && pitch % small != 0)) {
        paint(painter, size, pitch, palette);
        return image;
    }
    QImage square(pitch, pitch, QImage::Format_RGB32);
    QPainter squarePainter(&square);
    paint(squarePainter, square.size(), pitch, palette);
    squarePainter.end();
    painter.fillRect(QRect(QPoint(0, 0), size), QBrush(square));
    return image;
}

} // namespace EcgGrid
