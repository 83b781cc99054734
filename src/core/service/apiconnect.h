#pragma once

#include "core/service/transportfailure.h"

#include <QString>

class WorkDeadline;

// One HTTP GET to the service (host and port from ServiceConfig) for a request path with its query.
// Returns 1 when the exchange succeeded with a 2xx status, response then holding the whole UTF-8 body;
// 0 in every other case (logged), response left as it was. Each call uses its own handle, so calls
// may run on several threads at once. A request ends by the configured overall deadline however slowly
// its reply arrives.
int ApiConnect(const QString& requestPath, QString& response);

// ApiConnect that also says why it failed (failure, when not null: None after a success) and ends
// earlier when `deadline` (may be null) passes or is cancelled, within about a second.
int ApiConnect(const QString& requestPath, QString& response, TransportFailure* failure, const WorkDeadline* deadline);

// Ends every request in flight with a failure (0, response untouched), within about a second; later
// requests run as usual. For a program that is ending and must not wait for a service that does not
// answer.
void ApiCancelRunning();
