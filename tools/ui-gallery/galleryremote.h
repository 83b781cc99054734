#pragma once

#include <QString>

// The download page (171) and the expert-report page (172) with sample rows, a download in progress
// and the filters of an organisation account, and the options page (110); returns the number of files
// written ("171-<prefix>.png", ...).
namespace Gallery {

int renderRemotePages(const QString& folder, const QString& prefix);

} // namespace Gallery
