#pragma once

#include "core/quality/recordingquality.h"
#include "core/transfer/queueclock.h"
#include "core/transfer/transferqueue.h"

#include <QObject>
#include <QTimer>

#include <memory>

class GuiGate;

// A page's transfer queue on the GUI thread: it owns the queue of the logged-in user and one direction,
// runs it on its worker, and turns what the queue tells into signals of the GUI thread. The running
// transfer's events are handled before the transfer goes on (through a gate, as the controllers' events
// were), so the page reads the speed while it is current; everything else is posted.
class TransferQueueBridge : public QObject, private TransferQueue::Observer
{
    Q_OBJECT
public:
    TransferQueueBridge(TransferDirection direction, QObject* parent);
    ~TransferQueueBridge() override;

    // After a login: runs the user's queue.
    void open(const QString& userNumber);
    // Logout: the running transfer stops after its chunk; the entries stay for the next login.
    void close();
    // Leaving the program: as close(), and the running transfer's events are no longer waited for.
    void shutDown();

    bool isOpen() const { return m_queue != nullptr; }
    // A transfer is on its way (it ends soon after close()).
    bool isMoving() const;
    int pendingCount() const;
    QList<TransferQueue::Row> rows() const;
    bool add(const DataFileInformation& record, const SubjectInfo& subject = SubjectInfo());
    void remove(const DataFileInformation& record);
    void removeAll();
    // The running transfer's speed and remaining time; only while isOpen().
    const DataFileTransfer& transfer() const { return m_queue->transfer(); }
    // The state of a recording in the queue, if it is queued.
    std::optional<TransferQueue::Row> rowOf(const DataFileInformation& record) const { return find(rows(), record); }
    static std::optional<TransferQueue::Row> find(const QList<TransferQueue::Row>& rows,
                                                  const DataFileInformation& record);
    // What a list shows for a queued row: waiting, retrying in n s, or the reason of a refusal. The upload
    // list's status column says that a row is uploading, so its running row has no note; the download list
    // has no such column and shows the percentage, and with a retry or a refusal also the reason.
    QString noteOf(const TransferQueue::Row& row) const;

    // The notes of a list's records, one for each (empty where a record is not queued).
    struct ListNotes
    {
        QStringList notes;
        int runningIndex = -1; // the record moving now, if shown
        TransferQueue::Row running;
    };
    ListNotes notesOf(const QList<DataFileInformation>& records) const;
    // The footer's part of this queue: its direction, the file on its way with its percentage, and how many
    // wait besides; empty when idle.
    QString summary() const { return summaryOf(m_direction, rows()); }
    static QString summaryOf(TransferDirection direction, const QList<TransferQueue::Row>& rows);
    // The footer's line of both queues' parts.
    static QString footerLine(const QString& uploads, const QString& downloads);

Q_SIGNALS:
    // The running transfer's event (code as TransferObserver); the transfer waits until it is handled.
    void eventArrived(int code, int percent);
    // Also each second while a row waits for its next try.
    void rowsChanged();
    // One try of an entry ended (ending as TransferQueue::Observer::Ending).
    void tryEnded(const QString& fileName, int ending, const QString& reason, qint64 retryInMs);
    // A download ended with the recording in the local store and its catalogue.
    void recordingDownloaded(const RecordingKey& key);

private:
    void transferEvent(int code, int percent) override;
    void queueChanged() override;
    void entryEnded(const QueuedTransfer& entry, Ending ending, const QString& reason, qint64 retryInMs) override;
    // Tells of changed rows; while a row waits for its next try, tells again each second, so that the
    // lists count its wait down.
    void announceRows();

    const TransferDirection m_direction;
    GuiGate* m_gate;
    SteadyQueueClock m_clock;
    std::unique_ptr<TransferQueue> m_queue;
    // Queues stopped at a logout, ending their transfer; destroyed once it has ended.
    std::vector<std::unique_ptr<TransferQueue>> m_stopped;
    QTimer m_countdown;
};
