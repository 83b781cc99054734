#pragma once

#include <QString>

// The ECG tab over a made-up recording of four hours whose analysis is known: the overview with its
// trend, bad-signal stretches and time ruler, beat marks on the traces (ecg-trend-LANG.png), the same
// while the analysis is still running (ecg-trend-running-LANG.png) and a caliper with its figures
// (ecg-calipers-LANG.png); returns the number of files written.
namespace Gallery {

int renderEcgOverview(const QString& folder, const QString& prefix);

} // namespace Gallery
