#pragma once

#include "core/data/subjectinfo.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <thread>

class TransferObserver;
struct TransferJob;

// One recording known to this PC: its catalogue row (table LOCALDATAFILEINFO), and while a transfer
// runs, that transfer's state and progress. Operations that touch the catalogue bind the owner's user
// number (the logged-in user's), which the caller passes in.
//
// A record owns the thread of its transfer: destroying the record asks the transfer to stop and waits
// for the thread, so the thread never writes into a record that is gone. The thread may be waiting for
// its observer, so a record is destroyed on a thread that observer does not wait for. Copies carry the
// fields, never the thread.
class DataFileInformation
{
public:
    DataFileInformation() = default;
    ~DataFileInformation();
    DataFileInformation(const DataFileInformation& other);
    DataFileInformation& operator=(const DataFileInformation& other);

    // Back to a fresh record: empty texts, zero numbers, no observer. Safe to call from the observer
    // while it handles the final event (the thread is then about to end).
    void Reset();

    // Where the transfer threads report; the observer must outlive the record's thread.
    void setObserver(TransferObserver* observer) { m_observer = observer; }

    // Registers the recording with the service (/api/datahashidnew) with the non-empty subject texts and
    // starts the upload thread. 1 when the thread runs; 0 with `message` for the user. The caller sets
    // the transfer state to 3 first, and back to 0 on 0.
    int UpLoad(QString& message, const SubjectInfo& subject);
    // Starts the download thread into the local path; always 1. The caller sets the transfer state to 3
    // first. `userNumber` names the catalogue rows the local-copy check may remove.
    int DownLoad(const QString& userNumber);
    // Waits for the transfer thread, if any, to end (not when called by the observer on that thread).
    void WaitTransfer();

    // Adds the record as a downloaded recording (status 5) of `userNumber`. 1 or 0 (logged).
    int InsertFileInfo(const QString& userNumber) const;
    // Sets the row's status; `namePrefix` is put in front of the stored file name. 1 or 0 (logged).
    int UpDateLoadStatus(int status, const QString& namePrefix, const QString& userNumber) const;
    // 1 when the local copy exists; otherwise removes the row and returns 0.
    int CheckLocalValid(const QString& userNumber) const;
    // 1 when the recording is already on this PC (a row not in state 4 and an existing local copy).
    int IsDownLoadOver(const QString& userNumber) const;

    // "%.2f MB/s", "%.2f KB/s" or "%d Bit/s" of the speed.
    QString SpeedText() const;
    // "%.2f MB", "%.2f KB" or "%d Bit" of the size.
    QString SizeText() const;

    // Start instant: the leading "year-month-day hour:minute:second" fields of the start-time text read
    // as local time, seconds since 1970, whatever follows them ignored (0 when they are unreadable or
    // not a valid time); stop instant = start instant + duration.
    qint64 StartInstant() const;
    qint64 StopInstant() const { return StartInstant() + m_duration; }

    QString m_dataId;     // service "ds"; empty for a row read from the catalogue
    QString m_fileName;   // c_filename / dn
    QString m_deviceNumber; // c_prono / ec
    qint64 m_size = 0;    // bytes
    QString m_startTime;  // "yyyy-MM-dd HH:mm:ss", local time
    qint32 m_duration = 0; // seconds
    QString m_uploadTime; // remote lists only
    QString m_personName;
    qint32 m_status = 0;  // i_istatus: 0 not uploaded ... 5 downloaded
    QString m_localPath;  // c_filepath

    // Written by a transfer thread while the page's thread reads them.
    std::atomic<qint32> m_transferState {0}; // 0 idle, 3 running, any other value asks a running transfer to stop
    std::atomic<qint64> m_speed {0};         // bytes per second
    std::atomic<qint64> m_remaining {0};     // seconds

private:
    // The thread procedures: 1 when the transfer completed or stopped on request, 0 on a failure.
    static int upload(TransferJob job);
    static int download(TransferJob job);
    TransferJob transferJob();
    void startThread(int (*procedure)(TransferJob), TransferJob job);
    void releaseThread();

    TransferObserver* m_observer = nullptr;
    std::thread m_thread;
};
