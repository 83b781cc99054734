#pragma once

#include "core/data/transferqueuetable.h"
#include "core/service/transportfailure.h"
#include "core/transfer/transferjob.h"

#include <QString>

// What one failed try of a queued transfer tells the user, and whether trying again can help.
struct TransferReason
{
    // A connection that could not be made, broke or went silent: the queue tries again after a wait.
    // A refusal by the service, a reply that contradicts the request, or a problem with the file on
    // this PC: trying again gives the same answer, so the entry waits for the user.
    bool retry = false;
    QString text;
};

// The reason for a failed try, named so that a person can act on it: the service out of reach (its
// address and port), the connection dropped after `percent`, no data on the service for the recording,
// the disk full or the folder not writable (which folder), the local file changed or gone (which file).
// `serviceMessage`: the service's own words of a refused registration, shown as they are.
struct FailedTry
{
    TransferDirection direction = TransferDirection::Upload;
    TransportFailure transport = TransportFailure::None;
    LocalFailure local = LocalFailure::None;
    QString serviceMessage;
    int percent = 0;
    QString localPath;
    QString host;
    int port = 0;
};
TransferReason describeFailedTry(const FailedTry& failed);

// "retrying in 30 s": the wait before the next try, in whole seconds (rounded up).
QString retryText(qint64 waitMs);
