#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "core/quality/recordingquality.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

class DbConnection;

// Analyses catalogued recordings one after another on a worker thread of its own at low priority, and
// keeps each summary in the quality table (one transaction per recording). Recordings an import has
// just stored go first, in the order they were stored; then those a list shows without a summary, in
// the list's order (newest first). Nothing waits for the worker: the import and the upload go on
// beside it, and a list shows "analysing" until its listener hears of the result.
//
// A recording whose summary still describes its file is not analysed again; a file that changes while
// it is analysed, an analysis that is stopped and one that reports no complete result write nothing.
//
// Threads: every member may be called from any thread. Listeners are called on the worker thread,
// never while the queue's lock is held by anyone else; removeListener returns only once its listener
// is no longer running, so an object may remove itself in its destructor.
class BackgroundAnalysis
{
public:
    // Analyses the file at path; returns early (with an incomplete result) once stop is requested.
    using Analyse = std::function<EcgAnalysisResult(const QString& path, std::stop_token stop)>;
    // A summary was stored (or, with an error and no verdict, the file could not be analysed).
    using Listener = std::function<void(const RecordingKey& key, const RecordingQuality& quality)>;

    BackgroundAnalysis(DbConnection& db, Analyse analyse);
    // Stops the analysis running (it writes nothing) and joins the worker.
    ~BackgroundAnalysis();
    BackgroundAnalysis(const BackgroundAnalysis&) = delete;
    BackgroundAnalysis& operator=(const BackgroundAnalysis&) = delete;

    int addListener(Listener listener);
    void removeListener(int id);

    // The recordings an import has stored, ahead of those a list asked for.
    void analyseImported(const QList<RecordingKey>& keys);
    // The recordings a list shows without a summary, in the list's order; they replace those a list
    // asked for earlier and that are still waiting (the list has moved on).
    void analyseShown(const QList<RecordingKey>& keys);
    // Waiting or being analysed.
    bool isPending(const RecordingKey& key) const;
    // Returns once nothing waits and nothing runs (the command line before it exits).
    void waitUntilIdle() const;

private:
    struct Job
    {
        RecordingKey key;
        bool imported = false;
    };

    void run(std::stop_token stop);
    void process(const RecordingKey& key, std::stop_token stop);
    void notify(const RecordingKey& key, const RecordingQuality& quality);
    bool queuedLocked(const RecordingKey& key) const;

    DbConnection& m_db;
    const Analyse m_analyse;

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    std::deque<Job> m_queue;               // imported jobs first
    std::optional<RecordingKey> m_running; // written by the worker under m_mutex

    // Held while listeners run and while one is added or removed.
    std::mutex m_listenerMutex;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;

    // Last: stopped and joined before the members it uses go.
    std::jthread m_worker;
};
