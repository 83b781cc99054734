/*
 * Maps each transport failure to a user text from the string table, filled with the endpoint where
 * the text names one; None and Cancelled give no text.
 */
#include "core/service/transportfailure.h"

#include "core/common/uitext.h"

namespace {

enum StringId
{
    kServerError = 4000,
    kUnreachable = 4091,
    kTimedOut = 4092,
    kBadReply = 4093,
    kSizeDisagrees = 4095,
    kNotARecording = 4096,
    kDropped = 4730
};

} // namespace

QString TransportFailureText(TransportFailure failure, const QString& host, int port)
{
    // Built before the switch for every case: host srv and port 8080 give "srv:8080".
    const QString endpoint = QStringLiteral("%1:%2").arg(host).arg(port);
    switch (failure) {
    case TransportFailure::None:
    case TransportFailure::Cancelled:
        return QString();
    case TransportFailure::Unreachable:
        return UiText::filled(kUnreachable, endpoint);
    case TransportFailure::TimedOut:
        return UiText::filled(kTimedOut, endpoint);
    case TransportFailure::BadReply:
        return UiText::filled(kBadReply, endpoint);
    case TransportFailure::SizeDisagrees:
        return UiText::filled(kSizeDisagrees, endpoint);
    case TransportFailure::NotARecording:
        return UiText::filled(kNotARecording, endpoint);
    case TransportFailure::Dropped:
        return UiText::filled(kDropped, endpoint);
    // ServiceError leaves the switch and gets the general server text, which takes no endpoint.
    case TransportFailure::ServiceError:
        break;
    }
    return UiText::text(kServerError);
}
