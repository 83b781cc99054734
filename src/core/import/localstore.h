#pragma once

#include <QString>

// The local store of imported recordings: data root + user number + "/" + recorder number + "/".
namespace LocalStore {

// Creates the levels that do not exist and returns the folder (ending in '/'). The program directory
// stands in for a data root that is empty or not an existing folder. Empty when a level cannot be
// created, or when the user or recorder number cannot name exactly one folder (logged).
QString folder(const QString& dataRoot, const QString& programDir, const QString& userNumber,
               const QString& recorderNumber);

} // namespace LocalStore
