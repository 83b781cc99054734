#pragma once

#include <QtGlobal>

#include <functional>

// How long a transfer that failed on its connection waits before its next try: 2 s after the first
// failure, doubling up to 2 minutes. Each wait is shortened by up to a fifth at random, so that the
// recorders of a clinic whose network came back do not all call the service in the same second.
class RetryBackoff
{
public:
    static constexpr qint64 kFirstMs = 2000;
    static constexpr qint64 kLongestMs = 120000;

    // jitter: a value in [0, 1) per call; by default a random one.
    explicit RetryBackoff(std::function<double()> jitter = {});

    // The wait before try number failures + 1, after `failures` (1 or more) failed tries in a row.
    qint64 delayMs(int failures) const;

private:
    std::function<double()> m_jitter;
};
