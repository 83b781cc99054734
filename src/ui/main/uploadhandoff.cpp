/*
 * Forwards each automatic upload to the queue that setTarget stored last, with the pointer guarded
 * by a mutex.
 */
#include "ui/main/uploadhandoff.h"

void UploadHandOff::setTarget(UploadQueue* target)
{
    std::lock_guard lock(m_mutex);
    m_target = target;
}

void UploadHandOff::autoUpload(const DataFileInformation& record, const SubjectInfo& subject)
{
    UploadQueue* target = nullptr;
    {
        // The lock is dropped before forwarding, so the target's own call never runs under it.
        std::lock_guard lock(m_mutex);
        target = m_target;
    }
    if (target)
        target->autoUpload(record, subject);
}
