#include "core/quality/cachedanalysis.h"

#include "core/analysis/ecganalysisrun.h"

BackgroundAnalysis::Analyse cachedAnalysis(const QString& cacheFolder)
{
    return [cacheFolder](const QString& path, std::stop_token stop) {
        const std::shared_ptr<EcgAnalysisRun> run = EcgAnalysisRun::start(path, cacheFolder);
        {
            // Runs on the thread that asks for the stop; the run may be cancelled from any thread.
            const std::stop_callback cancel(stop, [&run] { run->cancel(); });
            run->wait();
        }
        if (stop.stop_requested()) {
            return EcgAnalysisResult();
        }
        return *run->snapshot();
    };
}
