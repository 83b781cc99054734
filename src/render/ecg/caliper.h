#pragma once

#include "tracegeometry.h"

#include <QString>

#include <optional>

class QFont;
class QPainter;

// A measurement on the traces between two points of one lead's row. Its ends are held in samples and
// millivolts above the row's baseline, not in pixels, so the caliper stays on the same piece of trace
// while the paper scrolls or the scale changes.
struct Caliper
{
    struct End
    {
        qint64 sample = 0;
        double millivolts = 0;
    };
    struct Figures
    {
        double milliseconds = 0;   // always >= 0
        std::optional<double> bpm; // the heart rate an interval of that length means; none for 0 ms
        double millivolts = 0;     // second end minus first end
    };

    int lead = 0; // EcgLeads index of the row it was drawn on
    End from;
    End to;

    // The caliper whose first end is under the screen point; none when the view shows no data.
    static std::optional<Caliper> startAt(const TraceGeometry& geometry, double x, double y);
    // Moves the second end to the screen point (measured against the row of the first).
    void dragTo(const TraceGeometry& geometry, double x, double y);
    Figures figures(qint32 samplingRate) const;
};

namespace CaliperPainter {

// The figures in the words of `format`: %1 milliseconds, %2 heart rate, %3 millivolts.
QString text(const Caliper::Figures& figures, const QString& format);

// Both ends' time lines across the view, the voltage levels across the caliper, and the figures in a
// box beside the second end, kept within the view.
void paint(QPainter& painter, const Caliper& caliper, const TraceGeometry& geometry, const QFont& font,
           const QString& text);

} // namespace CaliperPainter
