#pragma once

#include <QString>

#include <functional>

// Where an imported recording goes in the local store. A stored recording is never overwritten by
// another one: names repeat on recorders (a recorder whose clock was never set names every recording
// after 2000-01-01, and the year correction then gives them all the same name), and a recorder that
// refuses to delete brings the same recordings again at the next import.
struct StoreSlot
{
    QString name;               // file name in the store
    bool alreadyStored = false; // the file of that name already holds this recording
};

namespace StoreNames {

// `name` ("20240301100000R.rcd"), then "20240301100000R-2.rcd", "...-3.rcd" and so on: the first
// whose stored file `holds` the recording being imported, or else the first that neither a stored file
// nor a catalogue row of the recorder and user uses. `holds` gets the stored file's path.
StoreSlot find(const QString& store, const QString& name, const QString& recorderNumber, const QString& userNumber,
               const std::function<bool(const QString& storedPath)>& holds);

// The n-th name (n >= 2) tried for `name`.
QString variant(const QString& name, int n);

} // namespace StoreNames
