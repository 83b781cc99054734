#pragma once

#include <QtGlobal>

#include <cstdint>

// The quality of one lead second by second, judged on the display samples (baseline removed).
namespace SignalQuality {

enum class Second : std::uint8_t
{
    Good,
    Flat,  // lead off, constant or saturated: nothing moves
    Noisy, // amplitude or high-frequency power no heart produces: mains, muscle, electrode motion
};

// Millivolts of one sample step at a gain factor (3300 / 4095 / 500 mV per step).
double millivoltsPerStep(double gainFactor);

// Classifies the seconds of samples[0 .. count - 1], where samples[0] starts a second: out receives
// ceil(count / rate) entries (the last second judged on what it has).
void classifySeconds(const qint16* samples, qint64 count, qint32 rate, double mvPerStep, Second* out);

} // namespace SignalQuality
