#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <utility>

// A value any thread may read or replace, each whole: the process-wide holders of core (the latest
// reply problem, the installed text lookup) keep theirs in one of these, made on first use.
template <typename T> class LockedValue
{
public:
    T get() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_value;
    }

    void set(T value)
    {
        const QMutexLocker lock(&m_mutex);
        m_value = std::move(value);
    }

private:
    mutable QMutex m_mutex;
    T m_value{};
};
