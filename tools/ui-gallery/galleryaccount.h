#pragma once

#include <QString>

// The account dialogs: login (210), registration filled with sample data (211), its success dialog (212) and the
// user information dialog on both tabs (213); returns the number of files written.
namespace Gallery {

int renderAccount(const QString& folder, const QString& prefix);

} // namespace Gallery
