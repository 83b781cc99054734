#include "core/quality/backgroundanalysis.h"

#include "core/common/log.h"
#include "core/db/dbexception.h"
#include "core/quality/recordingqualitytable.h"

#include <QDateTime>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Nice value of the worker: the analysis gives way to the import, the upload and the screen. Threads
// the analysis starts inherit it.
constexpr int kWorkerNice = 10;

void lowerPriority()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
#endif
}

} // namespace

BackgroundAnalysis::BackgroundAnalysis(DbConnection& db, Analyse analyse)
    : m_db(db)
    , m_analyse(std::move(analyse))
    , m_worker([this](std::stop_token stop) { run(stop); })
{
}

BackgroundAnalysis::~BackgroundAnalysis()
{
    m_worker.request_stop();
    m_worker.join();
}

int BackgroundAnalysis::addListener(Listener listener)
{
    const std::lock_guard lock(m_listenerMutex);
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void BackgroundAnalysis::removeListener(int id)
{
    const std::lock_guard lock(m_listenerMutex);
    m_listeners.erase(id);
}

bool BackgroundAnalysis::queuedLocked(const RecordingKey& key) const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const Job& job) { return job.key.sameRecording(key); });
}

void BackgroundAnalysis::analyseImported(const QList<RecordingKey>& keys)
{
    {
        const std::lock_guard lock(m_mutex);
        // Imported jobs keep their order ahead of the list's: each goes after the last imported one.
        // Indices, not iterators: erasing from a deque invalidates them.
        auto importedEnd = static_cast<std::ptrdiff_t>(
            std::find_if(m_queue.begin(), m_queue.end(), [](const Job& job) { return !job.imported; })
            - m_queue.begin());
        for (const RecordingKey& key : keys) {
            const auto shown = std::find_if(m_queue.begin() + importedEnd, m_queue.end(),
                                            [&](const Job& job) { return job.key.sameRecording(key); });
            if (shown != m_queue.end()) {
                m_queue.erase(shown);
            } else if (queuedLocked(key) || (m_running && m_running->sameRecording(key))) {
                continue;
            }
            m_queue.insert(m_queue.begin() + importedEnd, Job{key, true});
            ++importedEnd;
        }
    }
    m_changed.notify_all();
}

void BackgroundAnalysis::analyseShown(const QList<RecordingKey>& keys)
{
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_queue, [](const Job& job) { return !job.imported; });
        for (const RecordingKey& key : keys) {
            if (!queuedLocked(key) && !(m_running && m_running->sameRecording(key))) {
                m_queue.push_back(Job{key, false});
            }
        }
    }
    m_changed.notify_all();
}

bool BackgroundAnalysis::isPending(const RecordingKey& key) const
{
    const std::lock_guard lock(m_mutex);
    return queuedLocked(key) || (m_running && m_running->sameRecording(key));
}

void BackgroundAnalysis::waitUntilIdle() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_running; });
}

void BackgroundAnalysis::run(std::stop_token stop)
{
    lowerPriority();
    std::unique_lock lock(m_mutex);
    // The wait answers true for a waiting job even once the stop was asked for.
    while (m_changed.wait(lock, stop, [this] { return !m_queue.empty(); }) && !stop.stop_requested()) {
        const RecordingKey key = m_queue.front().key;
        m_queue.pop_front();
        m_running = key;
        lock.unlock();
        process(key, stop);
        lock.lock();
        m_running.reset();
        m_changed.notify_all();
    }
    // Stopped: whoever waits for the idle worker is let go.
    m_queue.clear();
    m_changed.notify_all();
}

void BackgroundAnalysis::process(const RecordingKey& key, std::stop_token stop)
{
    const std::optional<RecordingQualityTable::FileStamp> before = RecordingQualityTable::stampOf(key.path);
    if (!before) {
        RecordingQuality missing;
        missing.error = {EcgAnalysisError::Kind::Unopenable, key.path, QString()};
        notify(key, missing);
        return;
    }
    try {
        // Asked for twice (by the import and a list) or analysed by another copy of the program.
        if (const std::optional<RecordingQuality> known = RecordingQualityTable::read(m_db, key)) {
            notify(key, *known);
            return;
        }
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询分析结果错误:%1").arg(e.code()));
    }
    const EcgAnalysisResult result = m_analyse(key.path, stop);
    if (stop.stop_requested() || (result.error.isEmpty() && !result.complete)) {
        return;
    }
    // A file written to while it was read (a download, a copy) is analysed again when next shown.
    if (RecordingQualityTable::stampOf(key.path) != before) {
        return;
    }
    const RecordingQuality quality = RecordingQuality::fromAnalysis(result, QDateTime::currentSecsSinceEpoch());
    try {
        RecordingQualityTable::store(m_db, key, *before, quality);
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("保存分析结果错误:%1").arg(e.code()));
    }
    notify(key, quality);
}

void BackgroundAnalysis::notify(const RecordingKey& key, const RecordingQuality& quality)
{
    const std::lock_guard lock(m_listenerMutex);
    for (const auto& [id, listener] : m_listeners) {
        listener(key, quality);
    }
}
