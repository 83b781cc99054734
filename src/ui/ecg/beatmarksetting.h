#pragma once

#include "render/ecg/beatmarks.h"

// How the ECG view labels the beats, kept in the configuration file (section ECG, key BeatMarks:
// "off", "bpm" or "rr") like the program's other options; heart rate when absent or not understood.
namespace BeatMarkSetting {

BeatMarks::Label read();
void write(BeatMarks::Label label);

} // namespace BeatMarkSetting
