#pragma once

#include "core/data/transferqueuetable.h"
#include "core/transfer/downloadcontroller.h"
#include "core/transfer/queueclock.h"
#include "core/transfer/retrybackoff.h"
#include "core/transfer/uploadcontroller.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// The transfer queue of one user and one direction, shared by the desktop pages and the command-line
// tool. Entries live in the TRANSFERQUEUE table (the queue holds rows, never file contents) and run
// one at a time, in the order they were queued. A try that fails on its connection is tried again
// after a back-off (RetryBackoff), for as long as the queue runs; a refusal or a local problem stops
// the entry with its reason until the user queues it again. Each recording is claimed with a
// TransferLock before it moves, so two programs on one data folder never move it at the same time.
//
// Threads: the desktop runs the queue on its own worker (start()), the command-line tool on its own
// thread (runUntilIdle()). The observer hears the running transfer's events on the transfer thread, as
// a page hears them from a controller, and queueChanged() from the queue's threads.
class TransferQueue : private UploadController::Page
{
public:
    class Observer : public TransferObserver
    {
    public:
        enum class Ending
        {
            Done,     // moved (or already on this PC) and gone from the queue
            Retrying, // failed on the connection; tried again after the back-off
            Refused   // failed for good; waits for the user with its reason
        };

        // Entries were added, removed, started, failed or are waiting for a retry: read rows() again.
        virtual void queueChanged() = 0;
        // One try of an entry ended (not told for a stop on request); reason for a failure, with the
        // wait before the next try when Retrying.
        virtual void entryEnded(const QueuedTransfer& entry, Ending ending, const QString& reason, qint64 retryInMs) = 0;
    };

    enum class State
    {
        Waiting,
        Running,
        Retrying, // waiting for its next try after a failure on the connection
        Refused   // stopped with a reason; not tried again until queued again
    };

    struct Row
    {
        QueuedTransfer entry;
        State state = State::Waiting;
        int percent = 0;
        qint64 retryAtMs = 0; // on the queue's clock, with Retrying
        QString reason;       // why the last try failed
    };

    // dataFolder: where the claims of recordings are kept (the data root).
    TransferQueue(TransferDirection direction, QString userNumber, QString dataFolder, Observer& observer,
                  QueueClock& clock, RetryBackoff backoff = RetryBackoff());
    // Stops (see stop()) and waits for the worker.
    ~TransferQueue() override;
    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

    // Queues the recording (again: a refused entry waits anew). False on a database error.
    bool add(const DataFileInformation& record, const SubjectInfo& subject = SubjectInfo());
    // Drops the recording from the queue; a running transfer of it stops after its current chunk.
    void remove(const DataFileInformation& record);
    void removeAll();

    // Runs the queue on a worker of its own until stop().
    void start();
    // Leaving the program or logging out: the running transfer stops after its chunk, nothing new starts,
    // and every entry stays in the table for the next start.
    void stop();
    // Runs the queue on the calling thread until nothing waits (true) or until deadlineMs on the queue's
    // clock passes with entries still waiting for a retry (false). Refused entries do not count as waiting.
    bool runUntilIdle(qint64 deadlineMs);

    QList<Row> rows() const;
    // Entries not refused: the running one and those waiting for their turn or a retry.
    int pendingCount() const;
    // A transfer is on its way right now.
    bool isMoving() const;
    // The reason of the last failed try, for the command-line tool's exit.
    QString lastReason() const;
    // The running transfer's speed and remaining time (current while a progress event is handled).
    const DataFileTransfer& transfer() const;
    TransferDirection direction() const { return m_direction; }

private:
    struct RetryState
    {
        int failures = 0;
        qint64 retryAtMs = 0;
        QString reason;
    };
    enum class Pick
    {
        Ran,
        Idle,
        Later
    };

    void workerLoop();
    // Runs the next entry that is due; Idle when nothing waits, Later when everything waits for a retry
    // (untilMs then says till when) or is claimed by another program.
    Pick runNext(qint64* untilMs);
    void runOne(const QueuedTransfer& entry);
    // One try; true when the entry is done (moved, or already on this PC).
    bool tryUpload(const QueuedTransfer& entry);
    bool tryDownload(const QueuedTransfer& entry);
    // A try failed: on the connection or on this PC, with the service's words of a refused registration
    // and the port it failed on (0: the transfer port). Schedules the retry or marks the entry refused.
    void failedTry(const QueuedTransfer& entry, TransportFailure transport, LocalFailure local,
                   const QString& serviceMessage = QString(), int port = 0);
    void transferEvent(int code, int percent) override;
    void refused(const QString&) override {}
    static QString key(const QueuedTransfer& entry);
    bool isStopping() const;
    void changed();

    const TransferDirection m_direction;
    const QString m_userNumber;
    const QString m_dataFolder;
    Observer& m_observer;
    QueueClock& m_clock;
    const RetryBackoff m_backoff;

    mutable std::mutex m_mutex;
    std::condition_variable m_woken;
    std::map<QString, RetryState> m_retries; // by key(); guarded by m_mutex
    QString m_runningKey;                    // guarded by m_mutex
    QString m_lastReason;                    // guarded by m_mutex
    bool m_stopping = false;                 // guarded by m_mutex
    std::atomic<int> m_percent{0};
    std::atomic<int> m_finalEvent{0};
    // A removal of the running entry asked it to stop: its stop is no failure.
    std::atomic<bool> m_runningRemoved{false};

    UploadController m_uploads;
    DownloadController m_downloads;
    std::thread m_worker; // last: joined before the controllers go
};
