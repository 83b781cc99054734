/*
 * publish swaps in a new snapshot, so a reader still holding the old one sees it unchanged.
 */
#include "fakeanalysisrun.h"

void FakeAnalysisRun::publish(EcgAnalysisResult result, double progress, bool finished)
{
    m_snapshot = std::make_shared<const EcgAnalysisResult>(std::move(result));
    m_progress = progress;
    m_finished = finished;
}
