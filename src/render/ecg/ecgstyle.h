#pragma once

#include <QColor>

// Colours and fixed proportions of the ECG paper and traces.
namespace EcgStyle {

constexpr QRgb Background = 0xFF003232;
constexpr QRgb LargeSquare = 0xFF005A5A;
constexpr QRgb SmallSquare = 0x3C005A5A;
constexpr QRgb Trace = 0xFF00FF00;
constexpr QRgb Text = 0xFFFFFFFF;

// The colours of one medium. The small squares are translucent, so that where they cross a large line
// it stays the darker one.
struct Palette
{
    QRgb background;
    QRgb largeSquare;
    QRgb smallSquare;
    QRgb trace;
    QRgb text;
};
// The screen: dark paper and a bright trace.
constexpr Palette Screen{Background, LargeSquare, SmallSquare, Trace, Text};
// Printed ECG paper: white, pink squares, a black trace.
constexpr Palette Paper{0xFFFFFFFF, 0xFFF08C8C, 0x5AF08C8C, 0xFF000000, 0xFF000000};

// 12 points at the 96 dots per inch the layouts are designed for.
constexpr int TextPixelSize = 16;

// Where a lead's baseline sits in its row, as a fraction of the row height from the top: leads that
// mostly swing downwards (aVR, V1, V2) sit high, the others low.
double baselineFraction(int lead);

} // namespace EcgStyle
