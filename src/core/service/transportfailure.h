#pragma once

#include <QString>

// Why an exchange with the service (an HTTP request or a transfer exchange) ended without a usable
// reply, told apart as far as the user can act on it: check the network or the configured address
// (Unreachable), try again later (TimedOut), or nothing to do but report it (ServiceError, BadReply).
enum class TransportFailure
{
    None,
    // Refused, no route, unknown host, or no connection within the connect time-out.
    Unreachable,
    // Connected, but the reply did not come (or not completely) within the idle or the overall time-out.
    TimedOut,
    // Ended by the user; nothing to tell them.
    Cancelled,
    // The service answered with a failure (an HTTP status other than 2xx, a transfer flag other than 0).
    ServiceError,
    // The connection broke after it was made: reset, closed by the peer before its reply was complete,
    // or a send or receive error. Worth another try, unlike an answer that says no.
    Dropped,
    // The reply contradicts its own framing or the request: fewer bytes than announced, not a zlib
    // stream where one must start, data of another size than asked for.
    BadReply,
    // A download's total size differs from the size the service's own list gave for the recording.
    SizeDisagrees,
    // The whole of a downloaded recording arrived, but its header does not read as a recording.
    NotARecording
};

// The user text for a failure reached at host:port (string tables, current language): the one place
// where a transport failure becomes words. Empty for None and Cancelled.
QString TransportFailureText(TransportFailure failure, const QString& host, int port);
