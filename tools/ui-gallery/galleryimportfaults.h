#pragma once

#include <QString>

// The warning an import ends with when it could not store or catalogue some recordings (a full or
// failing disk) and left them on the recorder; returns the number of files written.
namespace Gallery {

int renderImportFaults(const QString& folder, const QString& language);

} // namespace Gallery
