#pragma once

#include <QString>

// The warnings of an import (among them the one it ends with when it could not store or catalogue some
// recordings and left them on the recorder) and that of the threshold field; returns the number of
// files written.
namespace Gallery {

int renderImportFaults(const QString& folder, const QString& language);

} // namespace Gallery
