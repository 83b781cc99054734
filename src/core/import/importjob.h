#pragma once

#include "core/data/subjectinfo.h"
#include "core/import/importprogress.h"
#include "core/import/importsettings.h"
#include "core/quality/recordingquality.h"
#include "core/recording/datahead.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

class ImportObserver;
class ImportPrompter;
class UploadQueue;
struct RecorderScanResult;

// One import of the recordings on a recorder into the local store, run on the import worker thread:
// the plain variant copies every file, the merging variant appends the segments of one acquisition to
// combined files. Each file is catalogued, queued for upload when long enough, and deleted from the
// recorder only once its copy is safely on the disk and catalogued. A recording the store already holds
// (the recorder refused to delete it last time) is not stored or catalogued again.
class ImportJob
{
public:
    struct Context
    {
        QString root; // the recorder's root folder
        QString recorderNumber;
        QString userNumber;
        ImportSettings settings;
        // Asked by the owner to end the import at the next file boundary; empty: never asked.
        std::stop_token stop{};
        // Deletes a recording from the recorder; false when the recorder refused.
        std::function<bool(const QString& path)> removeFromRecorder = [](const QString& path) {
            return QFile::remove(path);
        };
    };

    ImportJob(Context context, SubjectInfo& subject, ImportPrompter& prompter, ImportObserver& observer,
              UploadQueue& uploads);

    // Plain import.
    void dataCopy();
    // Merging import.
    void dataMergeCopy();

    // Recordings this import was offered (the scan's candidates) that it neither stored nor catalogued:
    // they stay on the recorder. Those not taken because a stop was asked for do not count.
    int notImported() const { return m_notImported + m_abandoned; }
    // The recordings this import stored (or found stored) and catalogued, in that order.
    const QList<RecordingKey>& stored() const { return m_stored; }

private:
    struct MergeGroup;

    // Copies one candidate of the plain import; false when the import must end.
    bool copyOne(const QString& name, RecorderScanResult& scan, int index);
    // Checks the first recording's header and asks for the subject; false when the merge must not begin.
    bool prepareFirstHeadAndSubject(DATA_HEAD& head, qint64 total);
    // Opens the combined file the source starts (or finds the stored one that already holds it) and
    // copies the source's first segment into it.
    quint8 startGroup(const QString& source, const DATA_HEAD& head, MergeGroup& group);
    // Acts on the result of copying one segment; true when the next candidate follows, false when the
    // same candidate goes on into a new combined file.
    bool finishSegment(quint8 code, const QString& source, bool last, DATA_HEAD& head, MergeGroup& group);
    // The combined file reached its size limit; same return as finishSegment.
    bool splitAtLimit(quint8 code, const QString& source, DATA_HEAD& head, MergeGroup& group);
    // Catalogues the combined file being written; the next segment starts a new one. False when its
    // row could not be added.
    bool closeMergeGroup(MergeGroup& group);
    // Catalogues a finished combined file (its size as it stands on the disk) and queues it for upload.
    bool closeGroup(const QString& name, DATA_HEAD head, const QString& path, int leads);
    // A stored file is complete: its row is added (unless it has one), then its sources leave the
    // recorder and it is queued for upload when its row is new. Without a row the sources stay, so
    // that the next import finds them stored and adds the row.
    bool catalogue(const QString& name, const DATA_HEAD& head, const QString& path, qint64 size,
                   const QStringList& sources);
    // Tells the user once per import about recordings that stay on the recorder: those that could not
    // be stored or catalogued (a full or failing disk, an unreadable file), and those stored whose
    // deletion the recorder refused.
    void reportLeftOnRecorder();
    void autoUploadCheck(const QString& name, const DATA_HEAD& head, const QString& path, qint64 size);
    void warnZeroLeads();
    void warnNoCandidates(const RecorderScanResult& scan);
    void warnNoStore();
    // Between two files the store and the recorder agree, so the import may end there.
    bool stopRequested() const;
    QString storeFolder() const;

    Context m_context;
    SubjectInfo& m_subject;
    ImportPrompter& m_prompter;
    UploadQueue& m_uploads;
    ImportProgress m_progress;
    QString m_store;
    QStringList m_groupSources; // recordings completely held by the combined file being written
    int m_keptOnRecorder = 0;   // stored recordings the recorder refused to delete
    int m_notImported = 0;      // recordings left on the recorder because storing or cataloguing failed
    int m_abandoned = 0;        // recordings not tried after a failure that ended the import with its own warning
    QList<RecordingKey> m_stored;
};
