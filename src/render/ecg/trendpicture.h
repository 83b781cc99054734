#pragma once

#include "core/analysis/ecganalysisresult.h"

#include <QImage>
#include <QSize>

// The heart rate of a whole recording in a picture a few tens of pixels high: per pixel column, the
// range of the per-minute minimum to maximum as a band and their mean as a line; the seconds without a
// usable signal shaded (the darker, the more of the column's time); the part not analysed yet hatched.
namespace TrendPicture {

// The heart rates at the bottom and top of the picture: 40 to 160 bpm, widened in steps of 20 to hold
// every minute's range, within 20 to 300.
struct Scale
{
    int low = 40;
    int high = 160;
};
Scale scaleFor(const EcgAnalysisResult& result);

// totalSeconds: the length of the recording, which the width spans.
QImage render(QSize size, const EcgAnalysisResult& result, double totalSeconds);

// The column of a time in a picture `width` wide spanning totalSeconds.
double xOf(double seconds, double totalSeconds, int width);

} // namespace TrendPicture
