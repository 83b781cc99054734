#pragma once

#include <QString>

// The download page (171) and the expert-report page (172) with sample rows, a download in progress
// with rows in each queue state and several rows chosen, and the filters of an organisation account,
// the report page with several reports chosen for saving as PDF files and the summary of such a batch,
// the options page (110) and the footer's queue line; returns the number of files written
// ("171-<prefix>.png", ...).
namespace Gallery {

int renderRemotePages(const QString& folder, const QString& prefix);

} // namespace Gallery
