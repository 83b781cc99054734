#include "qrsfeature.h"

#include <algorithm>
#include <cmath>

namespace QrsFeature {

namespace {

// Centred moving sum of `length` values: out[j] = sum of in[j - before .. j + after]; 0 where the
// window does not fit.
void movingSum(const std::vector<qint64>& in, int length, std::vector<qint64>& prefix, std::vector<qint64>& out)
{
    const auto n = static_cast<qint64>(in.size());
    prefix.resize(in.size() + 1);
    prefix[0] = 0;
    for (qint64 j = 0; j < n; ++j) {
        prefix[static_cast<std::size_t>(j + 1)] = prefix[static_cast<std::size_t>(j)] + in[static_cast<std::size_t>(j)];
    }
    const qint64 before = (length - 1) / 2;
    const qint64 after = length - 1 - before;
    out.assign(in.size(), 0);
    for (qint64 j = before; j + after < n; ++j) {
        out[static_cast<std::size_t>(j)] =
            prefix[static_cast<std::size_t>(j + after + 1)] - prefix[static_cast<std::size_t>(j - before)];
    }
}

} // namespace

int decimationFor(qint32 rate)
{
    return std::max(1, rate / 250);
}

void leadEnergy(const qint16* samples, qint64 count, qint32 rate, std::vector<float>& energy)
{
    const int decimation = decimationFor(rate);
    const double featureRate = static_cast<double>(rate) / decimation;
    const qint64 n = count / decimation;
    std::vector<qint64> summed(static_cast<std::size_t>(n));
    for (qint64 j = 0; j < n; ++j) {
        qint64 sum = 0;
        for (int k = 0; k < decimation; ++k) {
            sum += samples[j * decimation + k];
        }
        summed[static_cast<std::size_t>(j)] = sum;
    }
    // 20 ms and 16.7 ms windows: zeros at 50 Hz and at 60 Hz and their multiples.
    const int fifty = std::max(1, static_cast<int>(std::lround(featureRate / 50.0)));
    const int sixty = std::max(1, static_cast<int>(std::lround(featureRate / 60.0)));
    const int step = std::max(1, static_cast<int>(std::lround(featureRate * 0.010)));
    std::vector<qint64> prefix;
    std::vector<qint64> once;
    std::vector<qint64> twice;
    movingSum(summed, fifty, prefix, once);
    movingSum(once, sixty, prefix, twice);
    energy.assign(static_cast<std::size_t>(n), 0.0F);
    const qint64 margin = fifty + sixty + step;
    for (qint64 j = margin; j + margin < n; ++j) {
        const auto slope =
            static_cast<float>(twice[static_cast<std::size_t>(j + step)] - twice[static_cast<std::size_t>(j - step)]);
        energy[static_cast<std::size_t>(j)] = slope * slope;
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
