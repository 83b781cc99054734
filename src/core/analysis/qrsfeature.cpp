#include "qrsfeature.h"

#include <algorithm>
#include <cmath>

namespace QrsFeature {

namespace {

// Centred window sums: out[j] = in[j - before] + ... + in[j + after] (before = (length - 1) / 2); 0
// where the window does not fit. Added up one offset of the window at a time over pieces that stay in
// the first-level cache, so that every pass vectorises (a sum run along the lead would carry each value
// into the next); the sums stay far inside 32 bits (at most 4 x 32768 x 20 per value after the
// decimation and the first window).
void movingSum(const std::vector<qint32>& in, int length, std::vector<qint32>& out)
{
    constexpr qint64 Piece = 2048;
    const auto n = static_cast<qint64>(in.size());
    const qint64 before = (length - 1) / 2;
    const qint64 after = length - 1 - before;
    out.resize(in.size());
    if (n < length) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    std::fill_n(out.begin(), before, 0);
    std::fill(out.end() - after, out.end(), 0);
    const qint32* from = in.data();
    qint32* to = out.data();
    for (qint64 first = before; first < n - after; first += Piece) {
        const qint64 end = std::min(first + Piece, n - after);
        std::copy(from + first - before, from + end - before, to + first);
        for (qint64 k = 1; k < length; ++k) {
            for (qint64 j = first; j < end; ++j) {
                to[j] += from[j - before + k];
            }
        }
    }
}

template <int Decimation> void decimate(const qint16* samples, qint64 n, int decimation, std::vector<qint32>& summed)
{
    if (Decimation != 0) {
        decimation = Decimation;
    }
    summed.resize(static_cast<std::size_t>(n));
    qint32* out = summed.data();
    for (qint64 j = 0; j < n; ++j) {
        qint32 sum = 0;
        for (int k = 0; k < decimation; ++k) {
            sum += samples[j * decimation + k];
        }
        out[j] = sum;
    }
}

} // namespace

int decimationFor(qint32 rate)
{
    return std::max(1, rate / 250);
}

void leadSlope(const qint16* samples, qint64 count, qint32 rate, std::vector<qint32>& slope, Scratch& scratch)
{
    const int decimation = decimationFor(rate);
    const double featureRate = static_cast<double>(rate) / decimation;
    const qint64 n = count / decimation;
    switch (decimation) {
    case 1:
        decimate<1>(samples, n, decimation, scratch.first);
        break;
    case 2:
        decimate<2>(samples, n, decimation, scratch.first);
        break;
    case 4:
        decimate<4>(samples, n, decimation, scratch.first);
        break;
    default:
        decimate<0>(samples, n, decimation, scratch.first);
        break;
    }
    // 20 ms and 16.7 ms windows: zeros at 50 Hz and at 60 Hz and their multiples.
    const int fifty = std::max(1, static_cast<int>(std::lround(featureRate / 50.0)));
    const int sixty = std::max(1, static_cast<int>(std::lround(featureRate / 60.0)));
    const int step = std::max(1, static_cast<int>(std::lround(featureRate * 0.010)));
    movingSum(scratch.first, fifty, scratch.second);
    movingSum(scratch.second, sixty, scratch.first);
    const qint32* twice = scratch.first.data();
    slope.resize(static_cast<std::size_t>(n));
    const qint64 margin = std::min(n / 2, qint64{fifty} + sixty + step);
    std::fill_n(slope.begin(), margin, 0);
    std::fill(slope.end() - margin, slope.end(), 0);
    qint32* out = slope.data();
    for (qint64 j = margin; j + margin < n; ++j) {
        out[j] = std::abs(twice[j + step] - twice[j - step]);
    }
}

void movingMean(const std::vector<float>& in, int window, std::vector<float>& out)
{
    const auto n = static_cast<qint64>(in.size());
    const int half = std::max(0, window / 2);
    out.resize(in.size());
    double sum = 0;
    // Running sum over in[j - half .. j + half], clipped at the ends.
    for (qint64 j = 0; j < std::min<qint64>(half, n); ++j) {
        sum += in[static_cast<std::size_t>(j)];
    }
    const float scale = 1.0F / static_cast<float>(2 * half + 1);
    for (qint64 j = 0; j < n; ++j) {
        if (j + half < n) {
            sum += in[static_cast<std::size_t>(j + half)];
        }
        if (j - half - 1 >= 0) {
            sum -= in[static_cast<std::size_t>(j - half - 1)];
        }
        out[static_cast<std::size_t>(j)] = static_cast<float>(sum) * scale;
    }
}

} // namespace QrsFeature
