#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the transfer endpoint asks of the service's own records. Called from the endpoint's worker threads: an
// implementation must be safe to call from several threads at once.
class TransferStore
{
public:
    virtual ~TransferStore() = default;

    // The token field of a connection's first request (text before the first NUL).
    virtual bool isIssuedToken(const QByteArray& token) = 0;
    // The size a recording was registered with (/api/datahashidnew), or nothing when unknown.
    virtual std::optional<qint64> registeredSize(const QByteArray& dataId) = 0;
    // All chunks of a registered recording arrived and were assembled into path.
    virtual void uploadComplete(const QByteArray& dataId, const QString& path) = 0;
    // The assembled recording that a download of dataId reads.
    virtual std::optional<QString> recordingPath(const QByteArray& dataId) = 0;
    // The strip file of the report named dataId: count, offset/size table, page images.
    virtual std::optional<QByteArray> reportPages(const QByteArray& dataId) = 0;
};
