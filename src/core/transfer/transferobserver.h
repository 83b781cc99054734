#pragma once

#include <QString>

// Who hears about one record's transfer. transferEvent is called on the transfer thread, and the thread
// waits until it returns: a window turns it into a blocking call into its own thread, so the page has
// handled each event (and read the record's speed and remaining time) before the transfer goes on.
class TransferObserver
{
public:
    virtual ~TransferObserver() = default;

    // code: TransferEvent (1 failed, 2 finished, 3 started, 5 progress with percent 0-100), or the
    // record's transfer state (the pages use 4) when the transfer stopped on request.
    virtual void transferEvent(int code, int percent) = 0;
};
