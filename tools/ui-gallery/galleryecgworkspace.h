#pragma once

#include <QString>

// The ECG tab as a workspace: the library open with rows (ecg-library-LANG.png), the paper controls at
// 50 mm/s, 20 mm/mV, limb leads and zoomed (ecg-paper-LANG.png), and the exported page of the screen
// (ecg-sheet-LANG.png); returns the number of files written.
namespace Gallery {

int renderEcgWorkspace(const QString& folder, const QString& prefix);

} // namespace Gallery
