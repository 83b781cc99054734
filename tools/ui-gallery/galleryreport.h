#pragma once

#include <QString>

// The report dialog (layout 217) with a made-up signed report; returns the number of files written.
namespace Gallery {

int renderReport(const QString& folder, const QString& language);

} // namespace Gallery
