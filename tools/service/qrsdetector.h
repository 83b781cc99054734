#pragma once

#include <QtGlobal>

#include <vector>

// A small QRS detector for the reference service's report figures: the slope energy of one lead
// (squared derivative over 150 ms) against a threshold taken from the recording itself, with a
// 250 ms refractory time. Good enough for counting beats of a clean recording, not a clinical tool.
namespace QrsDetector {

// Sample indices of the detected complexes, ascending; empty for a rate of 0 or a flat lead.
std::vector<qint64> detect(const qint16* samples, qint64 count, int samplingRate);

} // namespace QrsDetector
