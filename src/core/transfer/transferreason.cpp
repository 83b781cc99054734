/*
 * Turns one failed try into a TransferReason: a problem on this PC comes first and is never
 * retried; otherwise the transport failure picks both the text and whether a retry can help.
 */
#include "core/transfer/transferreason.h"

#include "core/common/uitext.h"

#include <QFileInfo>

namespace {

enum StringId
{
    kDroppedAt = 4731,
    kRetryIn = 4732,
    kNoDataOnService = 4733,
    kUploadRefused = 4734,
    kDiskFull = 4735,
    kNotWritable = 4736,
    kFileMissing = 4737,
    kFileChanged = 4738,
    kFileUnreadable = 4739,
};

// Missing, changed or unreadable files name the file itself; a full disk or an unwritable folder
// names the folder that holds it, and None gives an empty text.
QString localText(LocalFailure failure, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    switch (failure) {
    case LocalFailure::Missing:
        return UiText::filled(kFileMissing, path);
    case LocalFailure::Changed:
        return UiText::filled(kFileChanged, path);
    case LocalFailure::Unreadable:
        return UiText::filled(kFileUnreadable, path);
    case LocalFailure::DiskFull:
        return UiText::filled(kDiskFull, folder);
    case LocalFailure::NotWritable:
        return UiText::filled(kNotWritable, folder);
    case LocalFailure::None:
        break;
    }
    return QString();
}

} // namespace

TransferReason describeFailedTry(const FailedTry& failed)
{
    if (failed.local != LocalFailure::None) {
        return {false, localText(failed.local, failed.localPath)};
    }
    switch (failed.transport) {
    case TransportFailure::Unreachable:
    case TransportFailure::TimedOut:
        return {true, TransportFailureText(failed.transport, failed.host, failed.port)};
    case TransportFailure::Dropped: {
        QString text = TransportFailureText(failed.transport, failed.host, failed.port);
        // At 0 % nothing is added; at 42 % the transport text is followed by the filled kDroppedAt
        // text with "42 %".
        if (failed.percent > 0) {
            text += UiText::filled(kDroppedAt, QStringLiteral("%1 %").arg(failed.percent));
        }
        return {true, text};
    }
    case TransportFailure::ServiceError:
        // On a download the service's error means it has no data for the recording; an upload
        // shows the service's own words, or the stock refusal when none came.
        if (failed.direction == TransferDirection::Download) {
            return {false, UiText::text(kNoDataOnService)};
        }
        return {false, failed.serviceMessage.isEmpty() ? UiText::text(kUploadRefused) : failed.serviceMessage};
    case TransportFailure::None:
        // No transport failure and nothing local: the service answered and said no.
        return {false, failed.serviceMessage.isEmpty() ? UiText::text(kUploadRefused) : failed.serviceMessage};
    case TransportFailure::Cancelled:
        return {false, QString()};
    case TransportFailure::BadReply:
    case TransportFailure::SizeDisagrees:
    case TransportFailure::NotARecording:
        break;
    }
    // Bad replies, size disagreements and non-recordings land here: no retry, and the transport
    // text as the reason.
    return {false, TransportFailureText(failed.transport, failed.host, failed.port)};
}

QString retryText(qint64 waitMs)
{
    // Rounded up: 1500 ms shows 2 s, 1000 ms shows 1 s, and a negative wait shows 0 s.
    const qint64 seconds = (qMax<qint64>(0, waitMs) + 999) / 1000;
    return UiText::filled(kRetryIn, QStringLiteral("%1 s").arg(seconds));
}
