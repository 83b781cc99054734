#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// The time a transfer queue sees: when it is now, and how it waits for a retry. Tests put in a clock
// that jumps to the end of each wait at once, so back-off never costs them real time.
class QueueClock
{
public:
    virtual ~QueueClock() = default;

    // Milliseconds on a clock that never goes back.
    virtual qint64 nowMs() const = 0;
    // Waits with `lock` released until nowMs() reaches atMs or `woken` is notified (either may wake it
    // early: the caller looks again).
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& woken, qint64 atMs) = 0;
    // Waits until notified.
    virtual void waitForWork(std::unique_lock<std::mutex>& lock, std::condition_variable& woken)
    {
        woken.wait(lock);
    }
};

// The real clock: steady time and real waits.
class SteadyQueueClock final : public QueueClock
{
public:
    qint64 nowMs() const override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& woken, qint64 atMs) override;
};
