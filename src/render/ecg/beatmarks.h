#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "tracegeometry.h"

#include <QFont>
#include <QImage>

#include <optional>
#include <unordered_map>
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

// The number the label of one beat shows; none when it has no interval before it.
std::optional<long> labelNumber(const EcgBeat& beat, Label label);

// Top of the band: below the corner text line of the view.
constexpr int BandTop = 20;

// The font of the labels (the view's family, smaller than its texts).
QFont labelFont(const QString& family);

// Draws the marks from small pictures made once (the marks and each label text as it first appears),
// so that a screen of beats costs a copy of each rather than a polygon and a text layout each.
class Painter
{
public:
    explicit Painter(const QFont& font = labelFont(QString()));

    void setFont(const QFont& font);
    // lag: how many samples the trace lags the file by (the beats are file samples).
    void paint(QPainter& painter, const std::vector<EcgBeat>& beats, qint64 lag, const TraceGeometry& geometry,
               Label label);

private:
    const QImage& mark(bool premature, qreal ratio);
    const QImage& text(long number, bool premature, qreal ratio);

    QFont m_font;
    qreal m_ratio = 0; // device pixel ratio the pictures were made for
    QImage m_normal;
    QImage m_premature;
    int m_lineHeight = 0;                     // of the font
    std::unordered_map<long, QImage> m_texts; // by 2 * number, + 1 for premature ones
};

} // namespace BeatMarks
