#pragma once

#include "core/analysis/ecganalysisresult.h"

namespace MadeAnalysis {

// A complete analysis of `samples` at `rate`: beats every `rrSamples` from the first sample, every
// `prematureEvery`-th one (0: none) premature; one rate per minute; every second usable, so a good
// verdict.
EcgAnalysisResult regular(qint64 samples, qint32 rate, int rrSamples, int prematureEvery = 0);

} // namespace MadeAnalysis
