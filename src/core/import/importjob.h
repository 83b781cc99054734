#pragma once

#include "core/data/subjectinfo.h"
#include "core/import/importprogress.h"
#include "core/import/importsettings.h"
#include "core/recording/datahead.h"

#include <QString>

#include <atomic>

class ImportObserver;
class ImportPrompter;
class UploadQueue;
struct RecorderScanResult;

// One import of the recordings on a recorder into the local store, run on the import worker thread:
// the plain variant copies every file, the merging variant appends the segments of one acquisition to
// combined files. Each file is catalogued, queued for upload when long enough, and deleted from the
// recorder once its copy is safely on the disk.
class ImportJob
{
public:
    struct Context
    {
        QString root;           // the recorder's root folder
        QString recorderNumber;
        QString userNumber;
        ImportSettings settings;
        // Set by the owner to end the import at the next file boundary; nullptr: never asked.
        const std::atomic<bool>* stop = nullptr;
    };

    ImportJob(Context context, SubjectInfo& subject, ImportPrompter& prompter, ImportObserver& observer,
        UploadQueue& uploads);

    // Plain import.
    void dataCopy();
    // Merging import.
    void dataMergeCopy();

private:
    // Copies one candidate of the plain import; false when the import must end.
    bool copyOne(const QString& name, RecorderScanResult& scan, int index);
    // Catalogues a finished combined file (its size as it stands on the disk) and queues it for upload.
    void closeGroup(const QString& name, DATA_HEAD head, const QString& path, int leads);
    void autoUploadCheck(const QString& name, const DATA_HEAD& head, const QString& path, qint64 size);
    void warnZeroLeads();
    // Between two files the store and the recorder agree, so the import may end there.
    bool stopRequested() const;
    QString storeFolder() const;

    Context m_context;
    SubjectInfo& m_subject;
    ImportPrompter& m_prompter;
    UploadQueue& m_uploads;
    ImportProgress m_progress;
    QString m_store;
};
