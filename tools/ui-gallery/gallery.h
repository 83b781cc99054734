#pragma once

#include <QString>

// Renders every sample screen of the current interface language into a folder as PNG files named
// "<prefix>-<screen>.png"; returns the number of files written.
namespace Gallery {

int render(const QString& folder, const QString& prefix);

} // namespace Gallery
