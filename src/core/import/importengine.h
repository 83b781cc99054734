#pragma once

#include "core/data/subjectinfo.h"
#include "core/import/importsettings.h"
#include "core/quality/recordingquality.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

class ImportObserver;
class ImportPrompter;
class RecorderAccount;
class UploadQueue;

// Decides whether the recordings on the plugged-in recorder may be imported for the logged-in user and
// runs the import on its own worker thread, one at a time (the recorder state's import mark). The
// engine's destruction asks the worker to stop and joins it, so it never outlives the objects it
// reports to.
class ImportEngine
{
public:
    // String ids of the two questions of the arrival check: whether to import (trial and organisation
    // users) and whether to bind the recorder to the account.
    static constexpr int kLoadQuestion = 3029;
    static constexpr int kBindQuestion = 3013;

    ImportEngine(RecorderAccount& account, ImportPrompter& prompter, ImportObserver& observer, UploadQueue& uploads);
    ~ImportEngine();
    ImportEngine(const ImportEngine&) = delete;
    ImportEngine& operator=(const ImportEngine&) = delete;

    // The arrival check for the recorder whose root the recorder state holds (main thread): 0 when
    // nothing was started because of a failure or a running import, 1 otherwise (import started,
    // declined, or refused with a warning).
    int arrivalCheck(const ImportSettings& settings);

    // Marks the import in progress, empties the subject's name and starts the worker: the merging
    // import when `merge`, the plain one otherwise. 1; 0 when an import is already running.
    int startImport(bool merge, const ImportSettings& settings);

    // Called on the worker as each import ends (also a stopped one) with the recordings it stored and
    // catalogued, before the import mark goes. Set it before the first import starts.
    using Stored = std::function<void(const QList<RecordingKey>& stored)>;
    void setStoredHandler(Stored handler) { m_storedHandler = std::move(handler); }

    // Waits until the running import (if any) has ended.
    void wait();

    // Asks the running import to end at the next file boundary and returns at once; the recorder
    // state's import mark goes when it has ended. What was stored by then is catalogued (a combined
    // file with the segments it holds), and only that has left the recorder.
    void requestStop();

    // The subject information, kept between imports.
    SubjectInfo subject() const;

    // Recordings the last import that has ended was offered and left on the recorder, not stored and
    // catalogued (ImportJob::notImported); 0 before any import.
    int notImported() const { return m_notImported; }

private:
    QString loadQuestion(int count, bool& merge, const ImportSettings& settings) const;

    RecorderAccount& m_account;
    ImportPrompter& m_prompter;
    ImportObserver& m_observer;
    UploadQueue& m_uploads;
    mutable QMutex m_subjectMutex;
    SubjectInfo m_subject;             // written by the worker while it runs
    std::atomic<int> m_notImported{0}; // written by the worker as it ends
    Stored m_storedHandler;
    // The running import's; made before its worker starts, as the worker's own observer may ask for
    // the stop before the worker's handle is stored.
    std::stop_source m_stop;
    std::jthread m_worker;
};
