#pragma once

#include "core/data/subjectinfo.h"
#include "core/service/transportfailure.h"
#include "core/transfer/transferjob.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <thread>

class DataFileInformation;
class TransferObserver;

// What runs the transfer of one recording: its thread, its state and progress, and the observer the
// thread reports to. The catalogue row of the recording stays with the caller; a transfer takes what
// it needs from the row when it starts.
//
// The transfer owns its thread: destroying it asks the running transfer to stop and joins the thread,
// so the thread never writes into a transfer that is gone. The thread may be waiting for its observer,
// so a transfer is destroyed on a thread that observer does not wait for.
class DataFileTransfer
{
public:
    DataFileTransfer() = default;
    ~DataFileTransfer();
    DataFileTransfer(const DataFileTransfer&) = delete;
    DataFileTransfer& operator=(const DataFileTransfer&) = delete;

    // Back to idle: zero state and progress, no observer. Safe to call from the observer while it
    // handles the final event (the thread is then about to end).
    void Reset();

    // Where the transfer threads report; the observer must outlive the transfer's thread.
    void setObserver(TransferObserver* observer) { m_observer = observer; }

    // Registers the row's recording with the service (/api/datahashidnew) with the non-empty subject
    // texts, stores the service's data id in the row and starts the upload thread. 1 when the thread
    // runs; 0 with `message` for the user. The caller sets the transfer state to 3 first, and back to 0
    // on 0.
    int UpLoad(DataFileInformation& row, QString& message, const SubjectInfo& subject);
    // Starts the download thread of the row into its local path; always 1. The caller sets the transfer
    // state to 3 first. `userNumber` names the catalogue rows the local-copy check may remove.
    int DownLoad(const DataFileInformation& row, const QString& userNumber);
    // Waits for the transfer thread, if any, to end (not when called by the observer on that thread).
    void WaitTransfer();

    // "%.2f MB/s", "%.2f KB/s" or "%d Bit/s" of the speed.
    QString SpeedText() const;
    // Why the last download failed on its connection, for the user (the service's host and transfer
    // port named); empty when the cause was on this PC.
    QString failureText() const;

    // Written by a transfer thread while the page's thread reads them.
    std::atomic<qint32> m_transferState{0}; // 0 idle, 3 running, any other value asks a running transfer to stop
    std::atomic<qint64> m_speed{0};         // bytes per second
    std::atomic<qint64> m_remaining{0};     // seconds
    // Why the last transfer failed, written before its failure event (or by UpLoad when the registration
    // did not reach the service): on the connection, or on this PC.
    std::atomic<TransportFailure> m_failure{TransportFailure::None};
    std::atomic<LocalFailure> m_localFailure{LocalFailure::None};

private:
    TransferJob transferJob(const DataFileInformation& row);
    void startThread(int (*procedure)(TransferJob&), TransferJob job);
    // Joins the threads that have ended or are ending, except the calling one.
    void joinOthers();

    TransferObserver* m_observer = nullptr;
    std::jthread m_thread;
    // A thread that started its successor from its final event: it could not join itself, so the
    // next join from another thread collects it.
    std::jthread m_ended;
};
