#pragma once

#include <QString>

// Refuses a second running copy of the desktop program for the same program directory. The lock is
// held by the operating system for the life of the process, so a copy that crashed never blocks the
// next start.
class SingleInstance
{
public:
    // name is the lock's name, for example "Orvito365"; the lock lives in programDir.
    SingleInstance(const QString& programDir, const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another copy holds the lock. When the lock file cannot be created at all, the check
    // cannot be made and the start is allowed.
    bool isFirst() const { return m_first; }

private:
    int m_fd = -1;
    bool m_first = true;
};
