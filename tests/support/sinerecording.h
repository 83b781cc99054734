#pragma once

#include "core/ecg/ecgrecording.h"

#include <memory>

// Twelve displayed leads of a 1 Hz sine of about 1 mV, `seconds` long at 500 Hz: what a printed or
// exported sheet of the ECG view is drawn from in the tests.
std::unique_ptr<EcgRecording> twelveLeadSine(int seconds);
