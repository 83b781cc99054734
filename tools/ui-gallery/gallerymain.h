#pragma once

#include <QString>

// The main window (layout 103) on its ECG tab with a made-up recording open, as the README shows it;
// returns the number of files written.
namespace Gallery {

int renderMainWindow(const QString& folder, const QString& prefix);

} // namespace Gallery
