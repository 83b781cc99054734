/*
 * Turns the TransferQueue's observer calls, which come from its worker, into signals on the GUI
 * thread. open() replaces the current queue with one for the user; close() stops it and keeps it
 * in m_stopped until its transfer has ended. transferEvent passes through the GuiGate, so the
 * transfer waits until the GUI has handled it. queueChanged and entryEnded post queued calls that
 * check a QPointer to the bridge first. announceRows emits rowsChanged and runs a one-second
 * countdown while any row retries; noteOf, notesOf, summaryOf and footerLine turn rows into
 * display texts.
 */
#include "ui/pages/transferqueuebridge.h"

#include "core/common/appsettings.h"
#include "core/common/uitext.h"
#include "core/transfer/transferreason.h"
#include "ui/kui/uiresources.h"
#include "ui/main/guigate.h"

#include <QPointer>

namespace {

// How often the wait of a retrying row is counted down on the screen.
constexpr int kCountdownMs = 1000;
// Text ids for UiResources, used by the notes and summaries below.
constexpr int kWaitingUpload = 4740;
constexpr int kWaitingDownload = 4741;
constexpr int kUploadQueue = 4873;
constexpr int kDownloadQueue = 4874;
constexpr int kQueueWaiting = 4875;
constexpr int kListed = 4876;
constexpr int kDownloading = 2506;
constexpr int kDownloadFailed = 4871;
constexpr int kNoteWithReason = 4872;

QString text(int id)
{
    return UiResources::instance().text(id);
}

QString filled(int id, const QStringList& values)
{
    return UiText::filled(text(id), values);
}

} // namespace

TransferQueueBridge::TransferQueueBridge(TransferDirection direction, QObject* parent)
    : QObject(parent)
    , m_direction(direction)
    , m_gate(new GuiGate(this))
{
    // Each tick calls announceRows, so the lists redraw the remaining wait of retrying rows.
    m_countdown.setInterval(kCountdownMs);
    connect(&m_countdown, &QTimer::timeout, this, &TransferQueueBridge::announceRows);
}

TransferQueueBridge::~TransferQueueBridge()
{
    // The transfer thread may be waiting for this thread: it is let go before the queues join it.
    m_gate->close();
    m_queue.reset();
    m_stopped.clear();
}

void TransferQueueBridge::open(const QString& userNumber)
{
    // Closing first stops the previous user's queue, so at most one queue is open even if open()
    // is called twice.
    close();
    // The bridge's own clock is handed to the queue, so noteOf measures retryAtMs against the same
    // time the queue uses.
    m_queue = std::make_unique<TransferQueue>(m_direction, userNumber, AppSettings::instance().dataRoot(),
                                              static_cast<TransferQueue::Observer&>(*this), m_clock);
    m_queue->start();
    announceRows();
}

void TransferQueueBridge::close()
{
    if (m_queue) {
        m_queue->stop();
        // The queue moves to m_stopped instead of being destroyed while it may still be moving;
        // m_queue is now null, so add() returns false and rows() is empty.
        m_stopped.push_back(std::move(m_queue));
    }
    // A stopped queue whose transfer has ended is joined at once; the others at the next close or with
    // the bridge.
    std::erase_if(m_stopped, [](const std::unique_ptr<TransferQueue>& queue) { return !queue->isMoving(); });
    // With no open queue, rows() is empty: the lists drop their notes and the countdown stops.
    announceRows();
}

void TransferQueueBridge::shutDown()
{
    // Closing the gate first means a transfer event is no longer waited for; with signals blocked,
    // close()'s announceRows emits nothing.
    m_gate->close();
    // The window may be going away with its pages: nobody is told any more.
    blockSignals(true);
    close();
}

bool TransferQueueBridge::isMoving() const
{
    // Stopped queues count too, so a transfer left running by a logout still shows as moving until
    // it ends.
    return (m_queue && m_queue->isMoving())
           || std::any_of(m_stopped.begin(), m_stopped.end(), [](const auto& queue) { return queue->isMoving(); });
}

int TransferQueueBridge::pendingCount() const
{
    return m_queue ? m_queue->pendingCount() : 0;
}

QList<TransferQueue::Row> TransferQueueBridge::rows() const
{
    return m_queue ? m_queue->rows() : QList<TransferQueue::Row>();
}

std::optional<TransferQueue::Row> TransferQueueBridge::find(const QList<TransferQueue::Row>& rows,
                                                            const DataFileInformation& record)
{
    // A row matches on file name and device number only; the first match is returned.
    for (const TransferQueue::Row& row : rows) {
        if (row.entry.record.m_fileName == record.m_fileName
            && row.entry.record.m_deviceNumber == record.m_deviceNumber) {
            return row;
        }
    }
    return std::nullopt;
}

bool TransferQueueBridge::add(const DataFileInformation& record, const SubjectInfo& subject)
{
    return m_queue && m_queue->add(record, subject);
}

void TransferQueueBridge::remove(const DataFileInformation& record)
{
    if (m_queue) {
        m_queue->remove(record);
    }
}

void TransferQueueBridge::removeAll()
{
    if (m_queue) {
        m_queue->removeAll();
    }
}

void TransferQueueBridge::transferEvent(int code, int percent)
{
    // The emit runs through the gate, and the transfer goes on only after the GUI thread has
    // handled it.
    m_gate->run([this, code, percent] { Q_EMIT eventArrived(code, percent); });
}

void TransferQueueBridge::queueChanged()
{
    // The call is posted to the bridge's thread, and the QPointer is checked there before the
    // bridge is used.
    QPointer<TransferQueueBridge> bridge(this);
    QMetaObject::invokeMethod(
        this,
        [bridge] {
            if (bridge)
                bridge->announceRows();
        },
        Qt::QueuedConnection);
}

void TransferQueueBridge::entryEnded(const QueuedTransfer& entry, Ending ending, const QString& reason,
                                     qint64 retryInMs)
{
    QPointer<TransferQueueBridge> bridge(this);
    // Only copied values go into the posted call, so it holds no reference to the entry.
    const QString fileName = entry.record.m_fileName;
    // Only a finished download also signals recordingDownloaded; an upload or any other ending
    // gets just tryEnded.
    const bool downloaded = ending == Ending::Done && entry.direction == TransferDirection::Download;
    const RecordingKey key = RecordingKey::of(entry.record, entry.userNumber);
    QMetaObject::invokeMethod(
        this,
        [bridge, fileName, ending, reason, retryInMs, downloaded, key] {
            if (bridge)
                Q_EMIT bridge->tryEnded(fileName, static_cast<int>(ending), reason, retryInMs);
            if (bridge && downloaded)
                Q_EMIT bridge->recordingDownloaded(key);
        },
        Qt::QueuedConnection);
}

void TransferQueueBridge::announceRows()
{
    const QList<TransferQueue::Row> now = rows();
    const bool retrying = std::any_of(now.begin(), now.end(), [](const TransferQueue::Row& row) {
        return row.state == TransferQueue::State::Retrying;
    });
    // The timer starts only when it is idle, so frequent row changes don't restart its one-second
    // rhythm.
    if (retrying && !m_countdown.isActive())
        m_countdown.start();
    else if (!retrying)
        m_countdown.stop();
    Q_EMIT rowsChanged();
}

QString TransferQueueBridge::noteOf(const TransferQueue::Row& row) const
{
    const bool download = m_direction == TransferDirection::Download;
    switch (row.state) {
    case TransferQueue::State::Waiting:
        return text(download ? kWaitingDownload : kWaitingUpload);
    case TransferQueue::State::Running:
        // A running upload gets an empty note because the upload list's status column already
        // shows it; a running download gets the text followed by its percentage and a percent
        // sign.
        return download ? QStringLiteral("%1 %2 %").arg(text(kDownloading)).arg(row.percent) : QString();
    case TransferQueue::State::Retrying: {
        // The upload page's status line carries the reason, which is long.
        const QString wait = retryText(row.retryAtMs - m_clock.nowMs());
        return download ? filled(kNoteWithReason, {wait, row.reason}) : wait;
    }
    case TransferQueue::State::Refused:
        return download ? filled(kDownloadFailed, {row.reason}) : row.reason;
    }
    // Reached only for a state outside the cases above.
    return QString();
}

TransferQueueBridge::ListNotes TransferQueueBridge::notesOf(const QList<DataFileInformation>& records) const
{
    ListNotes shown;
    const QList<TransferQueue::Row> queue = rows();
    for (const DataFileInformation& record : records) {
        const std::optional<TransferQueue::Row> queued = find(queue, record);
        // Exactly one note is appended per record, empty when the record is not queued, so notes
        // line up with the list's rows.
        shown.notes.append(queued ? noteOf(*queued) : QString());
        if (queued && queued->state == TransferQueue::State::Running) {
            // This is the index of the note just appended; if several records were running, the
            // last one would win.
            shown.runningIndex = int(shown.notes.size() - 1);
            shown.running = *queued;
        }
    }
    return shown;
}

QString TransferQueueBridge::summaryOf(TransferDirection direction, const QList<TransferQueue::Row>& rows)
{
    int pending = 0;
    QString moving;
    for (const TransferQueue::Row& row : rows) {
        // Refused rows are not counted as pending, so a queue holding only refusals gives an empty
        // summary.
        if (row.state == TransferQueue::State::Refused)
            continue;
        ++pending;
        if (row.state == TransferQueue::State::Running)
            moving = QStringLiteral("%1 %2 %").arg(row.entry.record.m_fileName).arg(row.percent);
    }
    if (pending == 0)
        return QString();
    // The running row is not counted as waiting. With 3 pending and one running, 2 wait, and the
    // state lists the running file with the waiting text; with 1 pending that is running, the
    // state is just the running file and percentage.
    const int waiting = moving.isEmpty() ? pending : pending - 1;
    const QString waitingText = filled(kQueueWaiting, {QString::number(waiting)});
    QString state = waitingText;
    if (!moving.isEmpty())
        state = waiting == 0 ? moving : filled(kListed, {moving, waitingText});
    return filled(direction == TransferDirection::Upload ? kUploadQueue : kDownloadQueue, {state});
}

QString TransferQueueBridge::footerLine(const QString& uploads, const QString& downloads)
{
    // If either part is empty, the result is the other part (or empty); otherwise the two parts
    // are joined by four spaces.
    if (uploads.isEmpty() || downloads.isEmpty())
        return uploads + downloads;
    return uploads + QStringLiteral("    ") + downloads;
}
