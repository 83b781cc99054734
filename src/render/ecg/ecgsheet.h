#pragma once

#include "leadchoice.h"
#include "paperscale.h"

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

class EcgSamples;

// One page of ECG paper with what the view shows: a header line, then the chosen leads over the
// screen's stretch of time on white paper with pink squares and black traces, at the paper speed and
// gain in real millimetres, or shrunk as a whole when that does not fit the page.
namespace EcgSheet {

// The page is drawn at this resolution (about 300 dots per inch) whatever prints it.
constexpr double PixelsPerMm = 12.0;
constexpr double MarginMm = 10.0;
constexpr double HeaderMm = 8.0;

struct Content
{
    const EcgSamples* samples = nullptr;
    qint64 position = 0;    // the first sample shown
    qint64 sampleCount = 0; // samples across the sheet
    double mmPerSecond = PaperScale::StandardSpeed;
    double mmPerMillivolt = PaperScale::StandardGain;
    LeadChoice leads;
    QString header;
    QString fontFamily;
};

// 1 when the traces fit the page at full size, else the factor they are drawn at (0 without samples).
double shrinkToFit(QSizeF pageMm, const Content& content);
// The A4 page, in millimetres, on which the traces are drawn largest: across, unless they stand so much
// taller than wide (many leads of a short stretch) that an upright page shrinks them less.
QSizeF a4For(const Content& content);
// The header line's font: 3.5 mm high, smaller where the line would not fit widthPixels (an upright
// page is narrower than the header of a long subject name and file).
QFont headerFont(const Content& content, int widthPixels);
// The page as a white picture of pageMm at PixelsPerMm; a null image without samples.
QImage render(QSizeF pageMm, const Content& content);

} // namespace EcgSheet
