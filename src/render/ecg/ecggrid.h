#pragma once

#include "ecgstyle.h"

#include <QImage>
#include <QSize>

class QPainter;

// ECG paper: large squares every pitch pixels from a pitch of 10 up, small squares every pitch / 5
// pixels when they are more than 3 pixels apart (drawn over the large lines).
namespace EcgGrid {

void paint(QPainter& painter, QSize size, int pitch, const EcgStyle::Palette& palette);
QImage render(QSize size, int pitch, const EcgStyle::Palette& palette);

} // namespace EcgGrid
