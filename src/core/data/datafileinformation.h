#pragma once

#include <QString>
#include <QtGlobal>

// One recording known to this PC: its catalogue row (table LOCALDATAFILEINFO). Operations that touch
// the catalogue bind the owner's user number (the logged-in user's), which the caller passes in. A plain
// value: a copy carries every field. A transfer of the recording runs in a DataFileTransfer.
class DataFileInformation
{
public:
    // Adds the record as a downloaded recording (status 5) of `userNumber`. 1 or 0 (logged).
    int InsertFileInfo(const QString& userNumber) const;
    // ("UpDateLoadStatus": update the transfer status.) Sets the row's status; `namePrefix` is put in front
    // of the stored file name. 1 or 0 (logged).
    int UpDateLoadStatus(int status, const QString& namePrefix, const QString& userNumber) const;
    // 1 when the local copy exists; otherwise removes the row and returns 0.
    int CheckLocalValid(const QString& userNumber) const;
    // 1 when the recording is already on this PC (a row not in state 4 and an existing local copy).
    int IsDownLoadOver(const QString& userNumber) const;

    // "%.2f MB", "%.2f KB" or "%d Bit" of the size.
    QString SizeText() const;

    // Start instant: the leading "year-month-day hour:minute:second" fields of the start-time text read
    // as local time, seconds since 1970, whatever follows them ignored (0 when they are unreadable or
    // not a valid time); stop instant = start instant + duration.
    qint64 StartInstant() const;
    qint64 StopInstant() const { return StartInstant() + m_duration; }

    QString m_dataId;       // service "ds"; empty for a row read from the catalogue
    QString m_fileName;     // c_filename / dn
    QString m_deviceNumber; // c_prono / ec
    qint64 m_size = 0;      // bytes
    QString m_startTime;    // "yyyy-MM-dd HH:mm:ss", local time
    qint32 m_duration = 0;  // seconds
    QString m_uploadTime;   // remote lists only
    QString m_personName;
    qint32 m_status = 0; // i_istatus: 0 not uploaded ... 5 downloaded
    QString m_localPath; // c_filepath
};
