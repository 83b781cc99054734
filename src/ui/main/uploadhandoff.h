#pragma once

#include "core/import/uploadqueue.h"

#include <mutex>

// The import's automatic upload, handed to the upload page once one is plugged in. Without a page a
// recording stays in the catalogue as not uploaded, where the upload page lists it.
class UploadHandOff final : public UploadQueue
{
public:
    void setTarget(UploadQueue* target);
    void autoUpload(const DataFileInformation& record, const SubjectInfo& subject) override;

private:
    std::mutex m_mutex;
    UploadQueue* m_target = nullptr;
};
