#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct EcgBeat;

// Synthetic recordings whose beats are known exactly, for measuring the beat detector the way the
// field does (a detection within 150 ms of a reference beat is a match; sensitivity and positive
// predictivity). Beats are sums of Gaussians with per-lead projections that include negative QRS
// complexes (aVR, V1), a tall T wave (V2, V3) and a small QRS (aVL); ventricular beats are wide, without
// P wave and with an opposite T wave. Disturbances are laid over single stored leads or all of them.
namespace AnnotatedEcg {

struct Beat
{
    double seconds = 0; // the R peak
    bool ventricular = false;
};

enum class Disturbance
{
    Flat,      // lead off: the recorder writes a constant
    Saturated, // stuck at the converter's end
    Mains,     // 50 Hz hum of the given amplitude
    Muscle,    // broadband noise of the given RMS
    Motion,    // slow swings of the given amplitude (electrode motion)
};

struct Stretch
{
    Disturbance kind = Disturbance::Flat;
    int lead = -1; // a stored lead index (EcgLeads), or -1 for every stored lead
    double from = 0;
    double to = 0;
    double millivolts = 0;
};

struct Recording
{
    int rate = 500;
    QByteArray storedFlags = "110000111111"; // I, II, V1..V6
    double seconds = 60;
    std::vector<Beat> beats;
    std::vector<Stretch> disturbances;
    double wanderMv = 0.15;   // breathing baseline wander, 0.25 Hz
    double noiseMv = 0.01;    // background noise RMS
    double amplitude = 1.0;   // overall QRS scale
    double amplitudeFrom = 0; // seconds from which `amplitude` applies (1.0 before)
    quint32 seed = 1;
};

// R peaks at a steady rate from `from` to `to` seconds (the first one beat length after from).
std::vector<Beat> steady(double bpm, double from, double to);
// Each beat whose index is a multiple of `every` (from `first`) comes `prematureShare` of an interval
// early and the next one after a full compensatory pause; ventricular when asked.
void addPrematureBeats(std::vector<Beat>& beats, int first, int every, double prematureShare, bool ventricular);

// The whole file: a header (lead mode 12, the flags, the rate) and the frames.
QByteArray file(const Recording& recording);
bool write(const QString& path, const Recording& recording);

struct Score
{
    int matched = 0;
    int missed = 0;
    int extra = 0;
    std::vector<double> missedAt; // seconds, for the failure message
    std::vector<double> extraAt;
    double sensitivity() const { return matched + missed > 0 ? double(matched) / (matched + missed) : 1.0; }
    double positivePredictivity() const { return matched + extra > 0 ? double(matched) / (matched + extra) : 1.0; }
    QString text() const;
};

// Matches detections to reference R peaks (seconds) within `tolerance` seconds, each at most once.
// Reference beats inside the skipped stretches [from, to) are not counted either way.
Score score(const std::vector<double>& reference, const std::vector<EcgBeat>& detected, int rate,
            double tolerance = 0.15, const std::vector<std::pair<double, double>>& skipped = {});
std::vector<double> times(const std::vector<Beat>& beats);

} // namespace AnnotatedEcg
