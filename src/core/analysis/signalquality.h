#pragma once

#include <QtGlobal>

#include <cstdint>

// The quality of one lead second by second, judged on the display samples (baseline removed).
namespace SignalQuality {

enum class Second : std::uint8_t
{
    Good,
    Flat,  // lead off, constant or saturated: nothing moves
    Noisy, // amplitude or slow swings no heart produces: electrode motion, saturation swings
    // Noisy too, by high-frequency power alone (mains hum, muscle noise) over a trace whose amplitude is
    // a heart's: its QRS complexes still stand out of the band the beat detector looks at, so the
    // detector keeps using it where no cleaner lead is left.
    Hissing,
};

// Whether the beat detector may look at a lead in such a second.
inline bool detectable(Second second)
{
    return second == Second::Good || second == Second::Hissing;
}

// Classifies the seconds of samples[0 .. count - 1], where samples[0] starts a second: out receives
// ceil(count / rate) entries (the last second judged on what it has).
void classifySeconds(const qint16* samples, qint64 count, qint32 rate, double mvPerStep, Second* out);

} // namespace SignalQuality
