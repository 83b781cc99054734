#pragma once

#include <QString>

// The hand-off to the external updater at every start: a waiting "update.bak" replaces "updatesoft"
// (the waiting copy stays in place), then "updatesoft" runs and start-up waits until it has ended.
// A missing or failing updater is skipped. On Windows the two files carry ".exe".
namespace Updater {

QString waitingCopyName();
QString updaterName();

// Runs the step in programDir (which ends in '/'). Returns true when the updater ran.
bool runUpdateStep(const QString& programDir);

} // namespace Updater
