#pragma once

#include "core/transfer/transferjob.h"

// The upload thread's conversation: status query, then the chunks the service's bitmap still lacks.
// Returns 1 when the walk completed or stopped on request, 0 on a failure (reported with TransferEvent::Failed).
int runUploadConversation(TransferJob& job);
