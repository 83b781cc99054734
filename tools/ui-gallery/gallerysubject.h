#pragma once

#include <QString>

// The upload information dialog (layout 216) as the upload page opens it and, with the start-time
// picker, as the import opens it; returns the number of files written.
namespace Gallery {

int renderSubject(const QString& folder, const QString& language);

} // namespace Gallery
