#pragma once

#include "ecgstyle.h"
#include "wavelayout.h"

#include <QPointF>
#include <QRgb>

#include <utility>
#include <vector>

class QFont;
class QImage;
class QPainter;
class EcgSamples;

// The lead rows of the ECG view: lead d (1 for the first displayed lead) has its row top at
// d * row height, its baseline at the lead's fraction of the row, its trace from the sample at the
// position across the width (flat on the baseline past the end), and its name at the baseline's left.
namespace WaveTraces {

enum class Detail
{
    // QPainter's polyline through every point (any paint device).
    Polyline,
    // Per pixel column, the vertical run from the lowest to the highest point the polyline reaches
    // within that column (its samples and its crossings of the column's edges), written straight into
    // an ARGB32 image: cost proportional to samples plus columns, however many samples share a column.
    ColumnSpans,
};

// Draws all displayed leads into the image in the palette's trace and text colours; window (one screen
// of samples) and points are scratch space reused between calls. Returns the band of rows touched
// (traces and names), so that the next redraw clears only that band.
std::pair<int, int> draw(QImage& image, const EcgSamples& samples, const WaveLayout& layout, int position,
                         const QFont& font, const EcgStyle::Palette& palette, Detail detail,
                         std::vector<qint16>& window, std::vector<QPointF>& points);

} // namespace WaveTraces
