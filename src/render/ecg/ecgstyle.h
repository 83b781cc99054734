#pragma once

#include <QColor>

// Colours and fixed proportions of the ECG paper and traces.
namespace EcgStyle {

constexpr QRgb Background = 0xFF003232;
constexpr QRgb LargeSquare = 0xFF005A5A;
constexpr QRgb SmallSquare = 0x3C005A5A;
constexpr QRgb Trace = 0xFF00FF00;
constexpr QRgb Text = 0xFFFFFFFF;

// 12 points at the 96 dots per inch the layouts are designed for.
constexpr int TextPixelSize = 16;

// Where a lead's baseline sits in its row, as a fraction of the row height from the top: leads that
// mostly swing downwards (aVR, V1, V2) sit high, the others low.
double baselineFraction(int lead);

} // namespace EcgStyle
