#include "baselinefilter.h"

#include <algorithm>
#include <vector>

namespace BaselineFilter {

int halfWindowFor(qint32 samplingRate)
{
    if (samplingRate == 200) {
        return 0;
    }
    // 1.4 s windows: 351 samples at 250 Hz, 701 at every other rate.
    return samplingRate == 250 ? 175 : 350;
}

Stepper::Stepper(int half)
    : m_window(2 * half + 1)
    , m_half(half)
{
}

qint16 Stepper::step(qint16 x)
{
    if (m_write == m_oldest) {
        // Only the fresh state has write == oldest: pad the left edge with the first sample.
        std::fill_n(m_ring.begin(), m_half, x);
        m_sum = m_half * x;
        m_write = m_half;
        m_centre = 0;
        m_oldest = 0;
        return 0;
    }
    m_sum += x;
    m_ring[static_cast<std::size_t>(m_write)] = x;
    if (!m_full) {
        m_oldest = 0;
        m_write = (m_write + 1) % m_window;
        m_centre += 1;
        if (m_write == m_window - 1) {
            m_full = true;
        }
        return 0;
    }
    const double value =
        static_cast<double>(m_ring[static_cast<std::size_t>(m_centre)]) - static_cast<double>(m_sum) / m_window;
    const auto output = static_cast<qint16>(static_cast<qint32>(value));
    m_sum -= m_ring[static_cast<std::size_t>(m_oldest)];
    m_write = (m_write + 1) % m_window;
    m_oldest = (m_oldest + 1) % m_window;
    m_centre = (m_centre + 1) % m_window;
    return output;
}

namespace {

// Outputs per block; the prefix sums of (2H + Block) inputs stay below 2^31 (9000 * 32768 < 2^29).
constexpr qint64 Block = 8192;

// The filter proper, with the window as a compile-time constant for the two windows in use so that
// the division below becomes a multiplication and the output loop vectorises. in holds the 2H inputs
// before output k0 and the `length` inputs from k0 on; out receives outputs k0 .. k0 + length - 1.
template <int Half>
[[gnu::always_inline]] inline void windowOutputs(const qint32* in, qint64 length, int half, qint32* sums, qint16* out)
{
    if (Half != 0) {
        half = Half;
    }
    const qint32 window = 2 * half + 1;
    sums[0] = 0;
    const qint64 used = 2 * half + length;
    for (qint64 j = 0; j < used; ++j) {
        sums[j + 1] = sums[j] + in[j];
    }
    // Exact in integers: ring[m] - sum / N truncated equals (ring[m] * N - sum) / N truncated,
    // because a non-integral quotient is at least 1/N away from an integer, far beyond the
    // rounding error of the double form.
    for (qint64 i = 0; i < length; ++i) {
        const qint32 sum = sums[i + window] - sums[i];
        out[i] = static_cast<qint16>((in[i + half] * window - sum) / window);
    }
}

template <int Half> bool filterLeadWith(qint16* samples, qint64 count, int half, const std::atomic_bool* cancel)
{
    if (Half != 0) {
        half = Half;
    }
    const qint64 firstOutput = half + 1;
    if (count <= firstOutput) {
        std::fill_n(samples, count, qint16{0});
        return true;
    }
    const int span = 2 * half; // inputs before the newest one in a window

    // history[j] holds input (k0 - span + j) for the block starting at output k0; inputs are kept here
    // because the outputs overwrite them in place.
    // No longer than the lead: a short recording does not pay for the buffers of a long one.
    std::vector<qint32> history(static_cast<std::size_t>(span + std::min(Block, count - firstOutput)));
    std::vector<qint32> prefix(history.size() + 1);
    qint64 k0 = firstOutput;
    for (int j = 0; j < span; ++j) {
        history[static_cast<std::size_t>(j)] = samples[std::max<qint64>(0, k0 - span + j)];
    }
    std::fill_n(samples, firstOutput, qint16{0});

    while (k0 < count) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            return false;
        }
        const qint64 length = std::min(Block, count - k0);
        qint32* in = history.data();
        for (qint64 i = 0; i < length; ++i) {
            in[span + i] = samples[k0 + i];
        }
        windowOutputs<Half>(in, length, half, prefix.data(), samples + k0);
        std::copy(in + length, in + span + length, in);
        k0 += length;
    }
    return true;
}

template <int Half>
[[gnu::always_inline]] inline void filterRangeWith(const qint16* inputs, qint64 first, qint64 count, int half,
                                                   qint16* out)
{
    if (Half != 0) {
        half = Half;
    }
    const int span = 2 * half;
    const qint64 inputFirst = std::max<qint64>(0, first - span);
    const qint64 end = first + count;
    // Outputs 0 .. H are the warm-up zeros.
    qint64 k0 = std::min(end, std::max<qint64>(first, half + 1));
    std::fill(out, out + (k0 - first), qint16{0});
    std::vector<qint32> in(static_cast<std::size_t>(span + std::clamp<qint64>(end - k0, 0, Block)));
    std::vector<qint32> prefix(in.size() + 1);
    while (k0 < end) {
        const qint64 length = std::min(Block, end - k0);
        // Inputs before index 0 are the first input, counted as left padding.
        const qint64 padding = std::clamp<qint64>(span - k0, 0, span + length);
        std::fill_n(in.begin(), padding, qint32{inputs[0]});
        std::copy_n(inputs + (k0 - span + padding - inputFirst), span + length - padding, in.begin() + padding);
        windowOutputs<Half>(in.data(), length, half, prefix.data(), out + (k0 - first));
        k0 += length;
    }
}

// The range filter compiled twice: for every x86-64 and for processors with AVX2, chosen when it runs.
// AVX2's signed 32-bit multiplications take the division by the window in half the instructions, on
// twice the lanes; both compute the same integers.
template <int Half> void filterRangeFor(const qint16* inputs, qint64 first, qint64 count, int half, qint16* out)
{
    filterRangeWith<Half>(inputs, first, count, half, out);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <int Half>
[[gnu::target("avx2")]] void filterRangeAvx2(const qint16* inputs, qint64 first, qint64 count, int half, qint16* out)
{
    filterRangeWith<Half>(inputs, first, count, half, out);
}

template <int Half>
void filterRangeOnThisProcessor(const qint16* inputs, qint64 first, qint64 count, int half, qint16* out)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        filterRangeAvx2<Half>(inputs, first, count, half, out);
    } else {
        filterRangeFor<Half>(inputs, first, count, half, out);
    }
}
#else
template <int Half>
void filterRangeOnThisProcessor(const qint16* inputs, qint64 first, qint64 count, int half, qint16* out)
{
    filterRangeFor<Half>(inputs, first, count, half, out);
}
#endif

} // namespace

bool filterLead(qint16* samples, qint64 count, int half, const std::atomic_bool* cancel)
{
    if (half <= 0 || count <= 0) {
        return true;
    }
    switch (half) {
    case 175:
        return filterLeadWith<175>(samples, count, half, cancel);
    case 350:
        return filterLeadWith<350>(samples, count, half, cancel);
    default:
        return filterLeadWith<0>(samples, count, half, cancel);
    }
}

void filterRange(const qint16* inputs, qint64 first, qint64 count, int half, qint16* out)
{
    if (count <= 0) {
        return;
    }
    switch (half) {
    case 0:
        std::copy_n(inputs, count, out);
        break;
    case 175:
        filterRangeOnThisProcessor<175>(inputs, first, count, half, out);
        break;
    case 350:
        filterRangeOnThisProcessor<350>(inputs, first, count, half, out);
        break;
    default:
        filterRangeOnThisProcessor<0>(inputs, first, count, half, out);
        break;
    }
}

} // namespace BaselineFilter
