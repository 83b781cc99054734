#pragma once

#include "core/data/datafileinformation.h"
#include "core/data/subjectinfo.h"

// The upload page's automatic upload, as the import sees it. The call waits until no other upload runs
// and then starts this one, so the import waits with it.
class UploadQueue
{
public:
    virtual ~UploadQueue() = default;

    virtual void autoUpload(const DataFileInformation& record, const SubjectInfo& subject) = 0;
};
