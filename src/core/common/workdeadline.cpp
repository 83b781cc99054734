/*
 * Fixes one steady-clock end instant at construction; both queries compare the current time
 * against it.
 */
#include "core/common/workdeadline.h"

#include <algorithm>

WorkDeadline::WorkDeadline(std::chrono::milliseconds within)
    : m_end(std::chrono::steady_clock::now() + within)
{
}

bool WorkDeadline::passed() const
{
    return std::chrono::steady_clock::now() >= m_end;
}

int WorkDeadline::remainingMs(int capMs) const
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now()).count();
    // For example, 1500 ms left with a cap of 1000 gives 1000; an overrun gives 0, and so does a
    // negative cap.
    return static_cast<int>(std::clamp<long long>(left, 0, std::max(capMs, 0)));
}
