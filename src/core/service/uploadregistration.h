#pragma once

#include "core/service/transportfailure.h"

#include <QString>

// Registers a recording with the service before its upload (/api/datahashidnew); the data identifier
// of the reply names the recording in every transfer request.
struct UploadRegistration
{
    QString deviceNumber;
    QString fileName;
    qint64 size = 0;         // bytes
    qint64 startSeconds = 0; // seconds since 1970, sent as local time
    qint64 durationSeconds = 0;
    // The patient details, each sent only when not empty.
    QString name;
    QString idCard;
    QString age;
    QString region;
    QString phone;
    QString serviceType;
    QString gender;
    QString remarks;

    // 1 with dataId set (also when the service already knew the recording, en 2); 0 with message set,
    // also for a reply without a data identifier. `failure` (may be null) tells a request that did not
    // reach the service or got no reply (a transport failure) from a refusal (None).
    int Register(QString& dataId, QString& message, TransportFailure* failure = nullptr) const;
};
