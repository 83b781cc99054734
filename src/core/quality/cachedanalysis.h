#pragma once

#include "core/quality/backgroundanalysis.h"

#include <QString>

// The program's own analysis for the background analysis: a run of the local analysis answered from
// the result cache in cacheFolder when the file has not changed, cancelled as soon as the stop is asked
// for (it then writes nothing, not even to the cache).
BackgroundAnalysis::Analyse cachedAnalysis(const QString& cacheFolder);
