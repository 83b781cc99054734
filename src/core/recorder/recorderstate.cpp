/*
 * Keeps one process-wide state as a function-local static. Root, number and the users' arrival
 * marks share one mutex, while the import mark is a lone atomic, so beginImport and endImport
 * never take the lock.
 */
#include "core/recorder/recorderstate.h"

RecorderState& RecorderState::instance()
{
    static RecorderState state;
    return state;
}

QString RecorderState::root() const
{
    QMutexLocker lock(&m_mutex);
    return m_root;
}

void RecorderState::setRoot(const QString& root)
{
    QMutexLocker lock(&m_mutex);
    // Any change of root, including to an empty one, clears the marks, so each user's arrival
    // check runs again for the next recorder.
    if (root != m_root)
        m_checkedUsers.clear();
    m_root = root;
}

QString RecorderState::number() const
{
    QMutexLocker lock(&m_mutex);
    return m_number;
}

void RecorderState::setNumber(const QString& number)
{
    QMutexLocker lock(&m_mutex);
    m_number = number;
}

bool RecorderState::claimArrivalCheck(const QString& user)
{
    QMutexLocker lock(&m_mutex);
    if (m_checkedUsers.contains(user))
        return false;
    m_checkedUsers.append(user);
    return true;
}

bool RecorderState::beginImport()
{
    bool expected = false;
    // compare_exchange_strong sets the mark only when it is still false, so of two threads racing
    // here exactly one gets true.
    return m_importing.compare_exchange_strong(expected, true);
}

void RecorderState::endImport()
{
    m_importing.store(false);
}
