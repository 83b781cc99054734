#include "qrsfeature.h"

#include <algorithm>
#include <cmath>

namespace QrsFeature {

namespace {

// Centred moving sum of `length` values: out[j] = sum of in[j - before .. j + after]; 0 where the
// window does not fit. A running sum: the window sums stay far inside 32 bits (at most
// 4 x 32768 x 20 per value after the decimation and the first window).
void movingSum(const std::vector<qint32>& in, int length, std::vector<qint32>& out)
{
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
    qint32 sum = 0;
    for (qint64 j = 0; j < length; ++j) {
        sum += in[static_cast<std::size_t>(j)];
    }
    out[static_cast<std::size_t>(before)] = sum;
    for (qint64 j = before + 1; j + after < n; ++j) {
        sum += in[static_cast<std::size_t>(j + after)] - in[static_cast<std::size_t>(j - before - 1)];
        out[static_cast<std::size_t>(j)] = sum;
    }
}

} // namespace

int decimationFor(qint32 rate)
{
    return std::max(1, rate / 250);
}

void leadSlope(const qint16* samples, qint64 count, qint32 rate, std::vector<float>& slope)
{
    const int decimation = decimationFor(rate);
    const double featureRate = static_cast<double>(rate) / decimation;
    const qint64 n = count / decimation;
    std::vector<qint32> summed(static_cast<std::size_t>(n));
    for (qint64 j = 0; j < n; ++j) {
        qint32 sum = 0;
        for (int k = 0; k < decimation; ++k) {
            sum += samples[j * decimation + k];
        }
        summed[static_cast<std::size_t>(j)] = sum;
    }
    // 20 ms and 16.7 ms windows: zeros at 50 Hz and at 60 Hz and their multiples.
    const int fifty = std::max(1, static_cast<int>(std::lround(featureRate / 50.0)));
    const int sixty = std::max(1, static_cast<int>(std::lround(featureRate / 60.0)));
    const int step = std::max(1, static_cast<int>(std::lround(featureRate * 0.010)));
    std::vector<qint32> once;
    std::vector<qint32> twice;
    movingSum(summed, fifty, once);
    movingSum(once, sixty, twice);
    slope.resize(static_cast<std::size_t>(n));
    const qint64 margin = std::min(n / 2, qint64{fifty} + sixty + step);
    std::fill_n(slope.begin(), margin, 0.0F);
    std::fill(slope.end() - margin, slope.end(), 0.0F);
    for (qint64 j = margin; j + margin < n; ++j) {
        slope[static_cast<std::size_t>(j)] = static_cast<float>(
            std::abs(twice[static_cast<std::size_t>(j + step)] - twice[static_cast<std::size_t>(j - step)]));
    }
}

void movingMean(const std::vector<float>& in, int window, std::vector<float>& out)
{
    const auto n = static_cast<qint64>(in.size());
    const int half = std::max(0, window / 2);
    out.assign(in.size(), 0.0F);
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
