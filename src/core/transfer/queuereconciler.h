#pragma once

#include <QString>

// Puts right what a program that died in the middle of an upload left behind, at start after the
// login: a catalogue row of the user still "上传中" (status 1) whose recording no live program has
// claimed goes back to "未上传" (status 0) and into the upload queue, unless it is queued already. The
// queue then registers it again, which gives the same data identifier, and the service's chunk bitmap
// makes it send only what the service does not hold yet. A row whose claim a live program holds is
// left alone: that program is uploading it right now.
namespace QueueReconciler {

// The number of rows put back into the queue.
int reconcile(const QString& userNumber, const QString& dataFolder);

} // namespace QueueReconciler
