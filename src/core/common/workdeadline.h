#pragma once

#include <atomic>
#include <chrono>

// When a piece of work that talks to the service must give up: one instant that all of its steps share,
// so that a slow first step leaves less time to the next instead of each step starting its own clock,
// and a cancel that any thread may raise to end the step in flight at once. The owner keeps it alive
// until the work has ended; the steps only read it.
class WorkDeadline
{
public:
    // Ends `within` from now.
    explicit WorkDeadline(std::chrono::milliseconds within);
    WorkDeadline(const WorkDeadline&) = delete;
    WorkDeadline& operator=(const WorkDeadline&) = delete;

    // From any thread; the step in flight notices it within the time its wait is sliced into.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled.load(); }
    bool passed() const;
    // The time left, at most capMs and never below 0.
    int remainingMs(int capMs) const;

private:
    std::chrono::steady_clock::time_point m_end;
    std::atomic<bool> m_cancelled{false};
};
