#pragma once

#include "core/transfer/transferjob.h"

// The download thread's conversation: size query, then 720720-byte requests from the local file's length
// until it reaches the total. Returns 1 when complete or stopped on request, 0 on a failure.
int runDownloadConversation(TransferJob& job);
