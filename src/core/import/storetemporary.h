#pragma once

#include <QString>

// A recording is written into the store under a temporary name and takes its own name only once it is
// whole and on the disk. A killed import then leaves at most a temporary file, never a partial copy
// under a recording's name, which the next import would take for another recording of that name and
// store the whole one beside it.
namespace StoreTemporary {

// ".import-<name>.part" beside the final file: hidden, and not a "*.rcd" name, so that nothing that
// looks for recordings in the store sees it.
QString pathFor(const QString& finalPath);

// Removes what a killed import left in the store folder: regular files named exactly as pathFor names
// them, and nothing else.
void removeLeftovers(const QString& store);

// Gives the temporary file, whose data are already synced, its final name (never replacing a file) and
// makes the new entry durable. The temporary file is gone afterwards either way; false when the
// recording did not arrive under its name.
bool commit(const QString& temporary, const QString& finalPath);

} // namespace StoreTemporary
