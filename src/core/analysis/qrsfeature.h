#pragma once

#include <QtGlobal>

#include <vector>

// The QRS slope of one lead, the feature the beat detector works on: the lead averaged down to about
// 250 samples a second, low-passed by two moving averages (their zeros take out 50 and 60 Hz mains) and
// differentiated over +-10 ms (which also passes little of the slow P and T waves); the magnitude of
// that slope. Every stage is centred, so a QRS complex's slope peaks where the complex is. The
// magnitude rather than its square keeps a lead whose amplitude drops to a quarter at a quarter, not a
// sixteenth, within reach of the detector's thresholds.
namespace QrsFeature {

// The intermediate stages, kept by a caller that works through many stretches.
struct Scratch
{
    std::vector<qint32> first;
    std::vector<qint32> second;
};

// Input samples averaged into one feature sample: about 250 feature samples a second.
int decimationFor(qint32 rate);

// slope[j] for the samples j * D .. j * D + D - 1 (D = decimationFor(rate)), j < count / D; the few
// samples at either end that the filters cannot see whole are 0. Whole numbers below 2^24 (the
// difference of two sums of at most 126 samples at the rates a recording may have), so that float holds
// them exactly.
void leadSlope(const qint16* samples, qint64 count, qint32 rate, std::vector<qint32>& slope, Scratch& scratch);

// out[j] = mean of in[j - W / 2 .. j + W / 2] (W = window, odd, clipped at the ends).
void movingMean(const std::vector<float>& in, int window, std::vector<float>& out);

} // namespace QrsFeature
