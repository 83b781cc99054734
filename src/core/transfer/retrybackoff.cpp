#include "core/transfer/retrybackoff.h"

#include <QRandomGenerator>

#include <algorithm>

// Builds retry waits from a doubling schedule, shortened by a jitter share.
RetryBackoff::RetryBackoff(std::function<double()> jitter)
    : m_jitter(std::move(jitter))
{
    if (!m_jitter) {
        m_jitter = [] { return QRandomGenerator::global()->generateDouble(); };
    }
}

qint64 RetryBackoff::delayMs(int failures) const
{
    // 2 s << 6 already passes the longest wait; the shift stays far from overflowing.
    const int doublings = std::clamp(failures - 1, 0, 6);
    // With 3 failures the wait is 2000 << 2 = 8000 ms; from 7 failures on, 2000 << 6 = 128000 is
    // capped at 120000.
    const qint64 full = std::min(kFirstMs << doublings, kLongestMs);
    const double jitter = std::clamp(m_jitter(), 0.0, 1.0);
    // A jitter of 0.5 turns 8000 into 8000 - 800 = 7200 ms; the wait never falls below four fifths
    // of the full one.
    return full - static_cast<qint64>(static_cast<double>(full) * jitter / 5.0);
}
