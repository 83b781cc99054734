/*
 * Keeps a busy flag and a closed flag under one mutex: a claim sets busy, release clears it, and
 * both release and close wake every waiter through one condition variable.
 */
#include "core/transfer/transferslot.h"

bool TransferSlot::tryClaim()
{
    const std::lock_guard lock(m_mutex);
    if (m_busy || m_closed) {
        return false;
    }
    m_busy = true;
    return true;
}

bool TransferSlot::waitAndClaim()
{
    std::unique_lock lock(m_mutex);
    // A close wins even over a free slot, so once close() has run every waiter leaves with false.
    m_changed.wait(lock, [this] { return !m_busy || m_closed; });
    if (m_closed) {
        return false;
    }
    m_busy = true;
    return true;
}

void TransferSlot::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_busy = false;
    }
    m_changed.notify_all();
}

bool TransferSlot::isBusy() const
{
    const std::lock_guard lock(m_mutex);
    return m_busy;
}

void TransferSlot::waitIdle() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
}

void TransferSlot::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}
