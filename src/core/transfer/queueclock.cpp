/*
 * Implements the queue clock with std::chrono::steady_clock and real condition-variable waits.
 */
#include "core/transfer/queueclock.h"

#include <chrono>

qint64 SteadyQueueClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyQueueClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& woken, qint64 atMs)
{
    const qint64 left = atMs - nowMs();
    // A deadline already past returns at once, and the caller looks again.
    if (left > 0) {
        woken.wait_for(lock, std::chrono::milliseconds(left));
    }
}
