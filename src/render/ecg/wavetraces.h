#pragma once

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

// The points of one trace across the screen: x = i * pixels per sample, y = baseline - window[i] * pixels
// per unit for the `available` samples of the window, y = baseline past the end of the recording.
void tracePoints(const qint16* window, qint64 available, const WaveLayout& layout, double baseline,
                 std::vector<QPointF>& points);

// Column-span rasterisation of a polyline with increasing x into a 32-bit image. Returns the lowest
// and highest rows written (first > second when nothing was written).
std::pair<int, int> drawSpans(QImage& image, const std::vector<QPointF>& points, QRgb colour);

// Draws all displayed leads into the image; window (one screen of samples) and points are scratch space
// reused between calls. Returns the band of rows touched (traces and names), so that the next redraw
// clears only that band.
std::pair<int, int> draw(QImage& image, const EcgSamples& samples, const WaveLayout& layout, int position,
                         const QFont& font, Detail detail, std::vector<qint16>& window, std::vector<QPointF>& points);

} // namespace WaveTraces
