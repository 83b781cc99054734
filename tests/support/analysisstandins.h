#pragma once

#include "core/data/datafileinformation.h"
#include "core/quality/backgroundanalysis.h"

#include <condition_variable>
#include <mutex>

// Stand-ins for the local analysis in tests of the lists that show its summaries.

// A catalogued recording of a made-up recorder, its file (different for each index) written into folder.
DataFileInformation recordingIn(const QString& folder, int index);

// A summary with a verdict and a usable share of an hour.
RecordingQuality judged(EcgQualityVerdict verdict, int usablePercent);
// The summary of a file the analysis could not read, for the reason of that kind.
RecordingQuality unusable(EcgAnalysisError::Kind kind, const QString& path);

// A background analysis held until released, then finding 38 % usable (poor) in every file.
class HeldAnalysis
{
public:
    BackgroundAnalysis::Analyse function();
    void release();

private:
    std::mutex m_mutex;
    std::condition_variable_any m_released;
    bool m_free = false;
};
