/*
 * Implements the import fakes. The account records every bind attempt and fails it when told to.
 * The upload queue and the observer append what they receive under a mutex, so tests can read
 * copies from another thread.
 */
#include "support/importfakes.h"

int FakeRecorderAccount::equipmentBind(const QString& number, QString& message)
{
    // The number is recorded before the outcome is decided, so failed binds also appear in binds
    // but leave bound unchanged.
    binds.append(number);
    if (!bindSucceeds) {
        message = QStringLiteral("设备已被绑定");
        return 0;
    }
    bound = number;
    return 1;
}

void RecordingUploadQueue::autoUpload(const DataFileInformation& record, const SubjectInfo& subject)
{
    Q_UNUSED(subject);
    QMutexLocker lock(&m_mutex);
    m_records.append(record);
}

QList<DataFileInformation> RecordingUploadQueue::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

void RecordingObserver::progressVisible(bool visible)
{
    QMutexLocker lock(&m_mutex);
    m_visible.append(visible);
}

void RecordingObserver::progressValue(int percent)
{
    QMutexLocker lock(&m_mutex);
    m_values.append(percent);
}

QList<int> RecordingObserver::values() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}

QList<bool> RecordingObserver::visibility() const
{
    QMutexLocker lock(&m_mutex);
    return m_visible;
}
