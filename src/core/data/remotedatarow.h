#pragma once

#include <QString>

// One recording stored on the service, as a row of the download list.
struct RemoteDataRow
{
    QString dataId;       // ds
    QString fileName;     // dn
    qint64 size = 0;      // das, bytes
    QString startTime;    // dst
    int duration = 0;     // dct, seconds
    QString uploadTime;   // dlt
    QString deviceNumber; // ec
    QString personName;   // the element's en
    // Where the download goes: data root/user number/device number/file name; empty when the service
    // named a device or file that is not a plain file name (it must not lead out of the store).
    QString localPath;
};
