#pragma once

#include "core/common/fileio.h"

#include <QList>

// The faults the file tests plant, each kind of call with each fault that it can meet, for `_data()`
// tables with the columns "call" and "fault".
namespace FaultCases {

struct Case
{
    const char* name; // e.g. "write: disk full"
    FileIo::Call call;
    FileIo::Fault fault;
};

// Writes (disk full, device error, short write) and syncs (disk full, device error); renames too when
// asked.
QList<Case> cases(bool withRename = false);

// The two columns, then one row per case.
void addRows(bool withRename = false);

} // namespace FaultCases
