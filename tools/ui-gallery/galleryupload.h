#pragma once

#include <QString>

// The upload page with a made-up catalogue, one recording uploading with its progress, and the same page
// with rows in each queue state and several rows chosen; returns the number of files written.
namespace Gallery {

int renderUploadPage(const QString& folder, const QString& prefix);

} // namespace Gallery
