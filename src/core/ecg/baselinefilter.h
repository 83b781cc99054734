#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdint>

// Baseline-wander removal for display: a moving average of N = 2H + 1 samples subtracted from the
// centre sample. The first sample is counted H times as left padding, so the first H + 1 outputs of a
// lead are 0, and output k (k >= H + 1) is input k - H minus the mean of inputs k - 2H .. k (indices
// below 0 read input 0). The trace is therefore delayed by H samples.
namespace BaselineFilter {

constexpr int MaxWindow = 701;

// Half-window for a sampling rate; 0 means the rate is shown unfiltered (200 Hz).
int halfWindowFor(qint32 samplingRate);

// The per-sample state machine: int32 running sum, a ring of 16-bit inputs, write/centre/oldest
// indices and a full flag. Kept as the definition the block form below must reproduce bit for bit.
class Stepper
{
public:
    explicit Stepper(int half);
    qint16 step(qint16 x);

private:
    int m_window;
    int m_half;
    qint32 m_sum = 0;
    std::array<qint16, MaxWindow> m_ring{};
    int m_write = 0;
    int m_centre = 0;
    int m_oldest = 0;
    bool m_full = false;
};

// Filters one lead in place; same output as feeding every sample through a fresh Stepper, computed
// block-wise with prefix sums in integer arithmetic (vectorisable). cancel, when given, is polled per
// block; the function returns false when it was set (the lead is then partly filtered).
bool filterLead(qint16* samples, qint64 count, int half, const std::atomic_bool* cancel = nullptr);

// Outputs first .. first + count - 1 of filterLead over a lead, computed from that lead's inputs
// max(0, first - 2 * half) .. first + count - 1 alone (inputs[0] is the first of them): a window of the
// filtered lead without the rest of it. half 0 copies the inputs (unfiltered rates).
void filterRange(const qint16* inputs, qint64 first, qint64 count, int half, qint16* out);

} // namespace BaselineFilter
