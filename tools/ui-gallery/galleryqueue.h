#pragma once

#include "core/transfer/transferqueue.h"

#include <QList>
#include <QString>

// The transfer queue as the lists and the footer show it: rows of a queue in each of their states,
// made up for the pages, and the footer's queue line.
namespace Gallery {

// A queue row of `fileName` in `state`: downloading or uploading at 42 %, retrying in 30 s after the
// service was out of reach, or refused because the service's data is not a recording.
TransferQueue::Row queueRow(TransferDirection direction, const QString& fileName, TransferQueue::State state);

// The footer (105) with the queues' line: an upload on its way with two more waiting, then with a
// download waiting as well; returns the number of files written ("footer-queue-<prefix>.png",
// "footer-queues-<prefix>.png").
int renderQueueFooter(const QString& folder, const QString& prefix);

} // namespace Gallery
