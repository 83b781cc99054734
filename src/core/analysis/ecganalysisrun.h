#pragma once

#include "ecganalysisresult.h"

#include <QString>

#include <memory>

// The analysis of one recording in the background, answered from the result cache when the file has
// not changed since it was last analysed. The viewer asks for what is known so far while it runs.
//
// Threads: every member may be called from any thread; the analysis runs on threads of its own (both
// cores) and stops when the run is cancelled or destroyed.
class EcgAnalysisRun
{
public:
    // Starts analysing path; cacheFolder holds the cached results (empty: no cache).
    static std::shared_ptr<EcgAnalysisRun> start(const QString& path, const QString& cacheFolder);
    virtual ~EcgAnalysisRun() = default;

    // The part analysed so far (complete once finished); cheap to call often: the same snapshot is
    // returned until the analysis has moved on.
    virtual std::shared_ptr<const EcgAnalysisResult> snapshot() const = 0;
    // 0 .. 1 of the recording analysed.
    virtual double progress() const = 0;
    virtual bool finished() const = 0;
    virtual void cancel() = 0;
    // Waits until the run has finished or was cancelled.
    virtual void wait() const = 0;

protected:
    EcgAnalysisRun() = default;
};

// The whole analysis on the calling thread's behalf (it still uses both cores), from the cache when it
// can be; what the command line and the background analysis after an import call.
EcgAnalysisResult analyseRecording(const QString& path, const QString& cacheFolder);
