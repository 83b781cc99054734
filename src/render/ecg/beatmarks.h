#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "tracegeometry.h"

#include <QFont>

#include <utility>

class QPainter;

// The detected beats shown over the traces: a mark at each R peak in a band along the top of the view,
// with the heart rate or the RR interval of the interval before it; premature beats in another colour
// and shape. Only the beats of the visible range are looked at.
namespace BeatMarks {

enum class Label
{
    Off,
    HeartRate, // bpm of the RR interval before the beat
    RrInterval // ms
};

// Index range [first, end) of the beats whose R peak lies in samples [from, to) (beats are in sample
// order).
std::pair<std::size_t, std::size_t> visible(const std::vector<EcgBeat>& beats, qint64 from, qint64 to);

// The label of one beat; empty when it has no interval before it.
QString labelOf(const EcgBeat& beat, Label label);

// Top of the band: below the corner text line of the view.
constexpr int BandTop = 20;

// The font of the labels (the view's family, smaller than its texts).
QFont labelFont(const QString& family);

// lag: how many samples the trace lags the file by (the beats are file samples).
void paint(QPainter& painter, const std::vector<EcgBeat>& beats, qint64 lag, const TraceGeometry& geometry, Label label,
           const QFont& font);

} // namespace BeatMarks
