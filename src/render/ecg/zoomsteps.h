#pragma once

#include <QString>

// The nine zoom steps of the ECG view: the grid pitch in pixels per large square (0.2 s, 0.5 mV).
namespace ZoomSteps {

constexpr int Min = 6;
constexpr int Max = 14;
constexpr int Default = 10; // 20 pixels per large square, "1x"
constexpr int DefaultPitch = 20;

bool valid(int step);
// Pixels per large square; 0 for an invalid step.
int pitch(int step);
// "1/5x" .. "5x"; empty for an invalid step.
QString label(int step);

} // namespace ZoomSteps
