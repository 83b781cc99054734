/*
 * Runs one direction's transfer queue for one user, with the entries kept in the queue table. A
 * worker thread, or runUntilIdle, repeatedly picks the first entry that is not refused, not
 * waiting out a retry and claimable through a TransferLock. It runs that entry through the upload
 * or download controller and waits for it to end. As the controllers' observer, the queue keeps
 * the last percent and the final event, which decide whether a try was done, failed or stopped.
 * Retry times live only in memory, in m_retries, guarded by m_mutex together with the stop flag
 * and the running key.
 */
#include "core/transfer/transferqueue.h"

#include "core/common/appsettings.h"
#include "core/common/lenientint.h"
#include "core/common/log.h"
#include "core/service/serviceconfig.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/transferlock.h"
#include "core/transfer/transferreason.h"

#include <QFileInfo>

#include <limits>

namespace {

// How long an entry that another program is moving waits before the queue looks at it again.
constexpr qint64 kClaimedElsewhereMs = 2000;

// Started and Progress are the only codes that are not final; a stop on request reports the state
// value, which counts as final.
bool isFinal(int code)
{
    return code != TransferEvent::Started && code != TransferEvent::Progress;
}

} // namespace

TransferQueue::TransferQueue(TransferDirection direction, QString userNumber, QString dataFolder, Observer& observer,
                             QueueClock& clock, RetryBackoff backoff)
    : m_direction(direction)
    , m_userNumber(std::move(userNumber))
    , m_dataFolder(std::move(dataFolder))
    , m_observer(observer)
    , m_clock(clock)
    , m_backoff(std::move(backoff))
    , m_uploads(static_cast<UploadController::Page&>(*this), [user = m_userNumber] { return user; })
    , m_downloads(static_cast<TransferObserver&>(*this), [user = m_userNumber] { return user; })
{
    TransferQueueTable::ensure();
}

TransferQueue::~TransferQueue()
{
    // Stops first, so that the worker leaves its wait and the running transfer is asked to end,
    // then joins.
    stop();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

QString TransferQueue::key(const QueuedTransfer& entry)
{
    // Direction and user are left out of the key because each queue holds a single direction for a
    // single user.
    return entry.record.m_deviceNumber + QLatin1Char('\n') + entry.record.m_fileName;
}

void TransferQueue::changed()
{
    m_observer.queueChanged();
}

bool TransferQueue::add(const DataFileInformation& record, const SubjectInfo& subject)
{
    QueuedTransfer entry;
    entry.direction = m_direction;
    entry.userNumber = m_userNumber;
    entry.record = record;
    entry.subject = subject;
    // The entry is stored first; a failed table write changes nothing in memory and returns false.
    if (!TransferQueueTable::put(entry)) {
        return false;
    }
    {
        const std::lock_guard lock(m_mutex);
        // Queued again by the user: the next try is now.
        m_retries.erase(key(entry));
    }
    m_woken.notify_all();
    changed();
    return true;
}

void TransferQueue::remove(const DataFileInformation& record)
{
    QueuedTransfer entry;
    entry.direction = m_direction;
    entry.userNumber = m_userNumber;
    entry.record = record;
    TransferQueueTable::remove(entry);
    bool running = false;
    {
        const std::lock_guard lock(m_mutex);
        m_retries.erase(key(entry));
        running = m_runningKey == key(entry);
    }
    // Stopping ends the running transfer as neither done nor failed. m_runningRemoved keeps runOne
    // and failedTry from writing the removed entry back into the table.
    if (running) {
        m_runningRemoved = true;
        m_uploads.stop();
        m_downloads.stop();
    }
    changed();
}

void TransferQueue::removeAll()
{
    // Works on a snapshot of the table; each removal also stops its entry when that entry is
    // running.
    for (const QueuedTransfer& entry : TransferQueueTable::entries(m_userNumber, m_direction)) {
        remove(entry.record);
    }
}

void TransferQueue::start()
{
    if (!m_worker.joinable()) {
        m_worker = std::thread([this] { workerLoop(); });
    }
}

void TransferQueue::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_woken.notify_all();
    m_uploads.stop();
    m_downloads.stop();
}

void TransferQueue::workerLoop()
{
    for (;;) {
        qint64 until = 0;
        const Pick pick = runNext(&until);
        // The stop check and the wait happen under the lock that stop() sets its flag under before
        // notifying, so a stop between the two is never missed.
        std::unique_lock lock(m_mutex);
        if (m_stopping) {
            return;
        }
        // Idle sleeps until notified, Later sleeps until the earliest retry time, and Ran scans
        // the table again at once.
        if (pick == Pick::Idle) {
            m_clock.waitForWork(lock, m_woken);
        } else if (pick == Pick::Later) {
            m_clock.waitUntil(lock, m_woken, until);
        }
    }
}

bool TransferQueue::runUntilIdle(qint64 deadlineMs)
{
    for (;;) {
        qint64 until = 0;
        const Pick pick = runNext(&until);
        std::unique_lock lock(m_mutex);
        if (m_stopping) {
            return false;
        }
        if (pick == Pick::Idle) {
            return true;
        }
        if (pick == Pick::Later) {
            // A retry due after the deadline ends the run with false instead of a wait: for
            // example, a deadline of 10000 with the next retry at 12000.
            if (until > deadlineMs) {
                return false;
            }
            m_clock.waitUntil(lock, m_woken, until);
        }
    }
}

TransferQueue::Pick TransferQueue::runNext(qint64* untilMs)
{
    // The table is read outside the mutex, and the scan below uses only this snapshot.
    const QList<QueuedTransfer> entries = TransferQueueTable::entries(m_userNumber, m_direction);
    std::optional<QueuedTransfer> due;
    std::optional<TransferLock> claim;
    bool waiting = false;
    qint64 earliest = std::numeric_limits<qint64>::max();
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return Pick::Idle;
        }
        const qint64 now = m_clock.nowMs();
        for (const QueuedTransfer& entry : entries) {
            if (entry.refused) {
                continue;
            }
            waiting = true;
            const auto retry = m_retries.find(key(entry));
            // An entry without a retry record is due at once, with a retry time of 0.
            const qint64 at = retry == m_retries.end() ? 0 : retry->second.retryAtMs;
            if (at > now) {
                earliest = qMin(earliest, at);
                continue;
            }
            // Each failed claim leaves claim empty, so only the chosen entry's claim survives the
            // loop. That claim is held until this function returns, which covers the whole run.
            claim = TransferLock::tryClaim(m_dataFolder, entry);
            if (!claim) {
                // Another program moves it now; once it is done the entry is gone from the table.
                earliest = qMin(earliest, now + kClaimedElsewhereMs);
                continue;
            }
            due = entry;
            m_runningKey = key(entry);
            break;
        }
    }
    *untilMs = earliest;
    if (!due) {
        return waiting ? Pick::Later : Pick::Idle;
    }
    // Read again under the claim: a program that held it a moment ago may have moved and removed it.
    const std::optional<QueuedTransfer> current = TransferQueueTable::find(*due);
    // A refused or vanished entry is not run but still counts as Ran, so the loop scans again at
    // once.
    if (current && !current->refused) {
        runOne(*current);
    }
    {
        const std::lock_guard lock(m_mutex);
        m_runningKey.clear();
    }
    changed();
    return Pick::Ran;
}

void TransferQueue::runOne(const QueuedTransfer& entry)
{
    // Reset for each try: the final event stays 0 unless the controller reports Failed, Finished
    // or a stop state.
    m_percent = 0;
    m_finalEvent = 0;
    m_runningRemoved = false;
    changed();
    // A stop on request (logout, leaving, a removal) is neither done nor failed: the entry stays as it was.
    const bool done = m_direction == TransferDirection::Upload ? tryUpload(entry) : tryDownload(entry);
    if (!done) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_retries.erase(key(entry));
    }
    // A removal during the transfer has already taken the entry out of the table.
    if (!m_runningRemoved) {
        TransferQueueTable::remove(entry);
    }
    m_observer.entryEnded(entry, Observer::Ending::Done, QString(), 0);
}

bool TransferQueue::tryUpload(const QueuedTransfer& entry)
{
    const QFileInfo file(entry.record.m_localPath);
    if (!file.exists()) {
        failedTry(entry, TransportFailure::None, LocalFailure::Missing);
        return false;
    }
    // The catalogue's size goes with every request: a file that has grown or shrunk since its import is
    // not the recording the service registers.
    if (file.size() != entry.record.m_size) {
        failedTry(entry, TransportFailure::None, LocalFailure::Changed);
        return false;
    }
    if (isStopping()) {
        return false;
    }
    QString message;
    // A result other than 1 means the registration failed before any transfer thread ran.
    if (m_uploads.start(entry.record, entry.subject, message) != 1) {
        // The registration failed: on the HTTP port when it did not reach the service.
        failedTry(entry, m_uploads.transfer().m_failure.load(), LocalFailure::None, message,
                  ServiceConfig::instance().values().httpPort());
        return false;
    }
    // A stop that came while the upload started found nothing to stop yet.
    if (isStopping()) {
        m_uploads.stop();
    }
    m_uploads.wait();
    const int final = m_finalEvent.load();
    if (final == TransferEvent::Failed) {
        failedTry(entry, m_uploads.transfer().m_failure.load(), m_uploads.transfer().m_localFailure.load());
    }
    // Only Finished counts as done. A stop state, or no final event at all, returns false and
    // leaves the retries and the table alone.
    return final == TransferEvent::Finished;
}

bool TransferQueue::tryDownload(const QueuedTransfer& entry)
{
    if (isStopping()) {
        return false;
    }
    switch (m_downloads.start(entry.record)) {
    // The recording is already on this PC, so the entry is done without a transfer.
    case DownloadController::Start::AlreadyLocal:
        return true;
    // Busy records no failure and sets no retry, so the entry is due again at the next scan.
    case DownloadController::Start::Busy:
        return false;
    case DownloadController::Start::Started:
        break;
    }
    if (isStopping()) {
        m_downloads.stop();
    }
    m_downloads.wait();
    const int final = m_finalEvent.load();
    if (final == TransferEvent::Failed) {
        failedTry(entry, m_downloads.transfer().m_failure.load(), m_downloads.transfer().m_localFailure.load());
    }
    return final == TransferEvent::Finished;
}

void TransferQueue::failedTry(const QueuedTransfer& entry, TransportFailure transport, LocalFailure local,
                              const QString& serviceMessage, int port)
{
    FailedTry failed;
    failed.direction = m_direction;
    failed.transport = transport;
    failed.local = local;
    failed.serviceMessage = serviceMessage;
    failed.percent = m_percent.load();
    failed.localPath = entry.record.m_localPath;
    failed.host = ServiceConfig::instance().values().host;
    // A port is passed only for a failed registration; any other failure names the TCP port from
    // the settings.
    failed.port = port != 0 ? port : LenientToInt(AppSettings::instance().tcpPort());
    const TransferReason reason = describeFailedTry(failed);
    MLOG_DEBUG(QStringLiteral("传输失败[%1]").arg(reason.text));
    qint64 waitMs = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_lastReason = reason.text;
        // A third failure in a row, for example, waits delayMs(3): 8000 ms less jitter, counted
        // from now.
        if (reason.retry) {
            RetryState& retry = m_retries[key(entry)];
            ++retry.failures;
            waitMs = m_backoff.delayMs(retry.failures);
            retry.retryAtMs = m_clock.nowMs() + waitMs;
            retry.reason = reason.text;
        } else {
            // A refusal drops the retry record; the table's refused flag keeps the entry out of
            // later scans.
            m_retries.erase(key(entry));
        }
    }
    if (!m_runningRemoved) {
        // The table records whether the entry is refused and why, unless the entry was removed
        // while it ran.
        TransferQueueTable::setOutcome(entry, !reason.retry, reason.text);
    }
    m_observer.entryEnded(entry, reason.retry ? Observer::Ending::Retrying : Observer::Ending::Refused, reason.text,
                          waitMs);
}

void TransferQueue::transferEvent(int code, int percent)
{
    // The percent and final code are stored before the event is passed on to the observer.
    if (code == TransferEvent::Progress) {
        m_percent = percent;
    } else if (isFinal(code)) {
        m_finalEvent = code;
    }
    m_observer.transferEvent(code, percent);
}

QList<TransferQueue::Row> TransferQueue::rows() const
{
    const QList<QueuedTransfer> entries = TransferQueueTable::entries(m_userNumber, m_direction);
    QList<Row> rows;
    const std::lock_guard lock(m_mutex);
    for (const QueuedTransfer& entry : entries) {
        Row row;
        row.entry = entry;
        row.reason = entry.reason;
        const auto retry = m_retries.find(key(entry));
        // Running wins over refused and retrying; a retry whose time has passed leaves the row in
        // the Row's default state.
        if (key(entry) == m_runningKey) {
            row.state = State::Running;
            row.percent = m_percent.load();
        } else if (entry.refused) {
            row.state = State::Refused;
        } else if (retry != m_retries.end() && retry->second.retryAtMs > m_clock.nowMs()) {
            row.state = State::Retrying;
            row.retryAtMs = retry->second.retryAtMs;
            row.reason = retry->second.reason;
        }
        rows.append(row);
    }
    return rows;
}

int TransferQueue::pendingCount() const
{
    int pending = 0;
    for (const QueuedTransfer& entry : TransferQueueTable::entries(m_userNumber, m_direction)) {
        // Refused entries stay listed but do not count as pending.
        pending += entry.refused ? 0 : 1;
    }
    return pending;
}

bool TransferQueue::isStopping() const
{
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

bool TransferQueue::isMoving() const
{
    const std::lock_guard lock(m_mutex);
    // Non-empty only from the claim in runNext until the end of that run.
    return !m_runningKey.isEmpty();
}

QString TransferQueue::lastReason() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastReason;
}

const DataFileTransfer& TransferQueue::transfer() const
{
    return m_direction == TransferDirection::Upload ? m_uploads.transfer() : m_downloads.transfer();
}
