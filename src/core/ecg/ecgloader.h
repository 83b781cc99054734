#pragma once

#include "ecgrecording.h"

#include <QString>

#include <atomic>
#include <memory>

// Loads a recording completely for display: header, de-interleaved stored leads, the limb leads
// computed from I and II, and the baseline filter (not at 200 Hz). Runs on the caller's thread and
// spreads the per-lead work over the available cores.
namespace EcgLoader {

struct Result
{
    std::unique_ptr<EcgRecording> recording; // null when the load ended early
    QString error;                           // why it ended early (or why the data are incomplete)
    bool outOfMemory = false;                // the lead or read buffers could not be allocated
};

enum class Filter
{
    Baseline,
    None
};

// cancel is polled per read chunk and per filter block; a cancelled load returns no recording.
// Filter::None keeps the samples as stored and computed (for inspection; the display filters).
Result load(const QString& path, const std::atomic_bool* cancel = nullptr, Filter filter = Filter::Baseline);

// Sample `channel` of each interleaved frame (little-endian 16-bit, one sample per stored lead).
void deinterleaveChannel(const qint16* frames, qint64 frameCount, int stored, int channel, qint16* target);

// Every channel of the interleaved frames at once, channel c into channels[c] (stored channels): one
// pass over the frames instead of one per channel.
void deinterleave(const qint16* frames, qint64 frameCount, int stored, qint16* const* channels);

// III = II - I, aVR = -(I + II) / 2, aVL = I - II / 2, aVF = II - I / 2 (truncating divisions,
// 16-bit wrap-around) for one of the four computed leads.
void deriveLead(int lead, const qint16* leadI, const qint16* leadII, qint16* out, qint64 count);

} // namespace EcgLoader
