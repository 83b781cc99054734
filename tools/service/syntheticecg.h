#pragma once

#include <QtGlobal>

#include <memory>

struct EcgRecording;

// A made-up sinus rhythm of leads II, V1 and V5 at 500 Hz, for the strip pages of seeded reports that
// have no recording behind them.
namespace SyntheticEcg {

std::unique_ptr<EcgRecording> make(qint64 startTime, int seconds, int heartRate);

} // namespace SyntheticEcg
