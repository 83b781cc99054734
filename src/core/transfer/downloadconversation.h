#pragma once

#include "core/transfer/transferjob.h"

#include <QString>

// The download thread's conversation: size query, then 720720-byte requests from the partial file's
// length until it reaches the total. The data grows in a partial file beside the local path, which a
// later download resumes; only a whole recording of the listed size whose header reads is renamed to
// the local path. Returns 1 when complete or stopped on request, 0 on a failure.
int runDownloadConversation(TransferJob& job);

// Where the download of `localPath` keeps its data until the recording is whole.
QString downloadPartPath(const QString& localPath);
