#pragma once

#include <condition_variable>
#include <mutex>

// The one-transfer-at-a-time rule of a page: a transfer claims the slot before its thread starts and
// releases it after its final event. Waiting happens on the caller's thread (an import worker, a
// command), never on the GUI thread.
class TransferSlot
{
public:
    // False when a transfer holds the slot or the slot is closed.
    bool tryClaim();
    // Waits until the slot is free and claims it; false when the slot was closed meanwhile.
    bool waitAndClaim();
    void release();
    bool isBusy() const;
    // Waits until no transfer holds the slot.
    void waitIdle() const;
    // Wakes and refuses every waiter from now on (the owner is going away).
    void close();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_busy = false;
    bool m_closed = false;
};
