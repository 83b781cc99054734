/*
 * Runs the analysis of one recording behind the EcgAnalysisRun interface. BackgroundRun::run
 * answers from the cache when it can; otherwise analyse reads the header, checks the file's shape
 * and splits the recording into fixed stretches that worker threads take in turn. Finished
 * stretches are joined strictly in order into one EcgResultAssembly, and results are published as
 * shared immutable snapshots under a mutex, while progress and the finished and cancel flags are
 * atomics. Each outcome, failure or cancel included, ends in finish, which wakes wait();
 * analyseRecording drives the same object on the caller's thread.
 */
#include "ecganalysisrun.h"

#include "core/ecg/ecgblockmaker.h"
#include "core/ecg/ecgfileinfo.h"
#include "ecganalysiscache.h"
#include "ecgresultassembly.h"
#include "ecgsegmentanalysis.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Shorter recordings give the detector too little to learn the rhythm from.
constexpr int MinimumSeconds = 5;
// A snapshot is published each time this share more of the recording is analysed.
constexpr double PublishStep = 0.02;

// HeaderUnreadable, and None should the read fail without naming a failure, both become
// HeaderUnreadable.
EcgAnalysisError::Kind errorKindOf(EcgFileInfo::Failure failure)
{
    switch (failure) {
    case EcgFileInfo::Failure::Unopenable:
        return EcgAnalysisError::Kind::Unopenable;
    case EcgFileInfo::Failure::HeaderInvalid:
        return EcgAnalysisError::Kind::HeaderInvalid;
    case EcgFileInfo::Failure::NoLeads:
        return EcgAnalysisError::Kind::NoLeads;
    case EcgFileInfo::Failure::TooLarge:
        return EcgAnalysisError::Kind::TooLarge;
    case EcgFileInfo::Failure::HeaderUnreadable:
    case EcgFileInfo::Failure::None:
        break;
    }
    return EcgAnalysisError::Kind::HeaderUnreadable;
}

class BackgroundRun final : public EcgAnalysisRun
{
public:
    // Starts from an empty, incomplete snapshot so snapshot() has something to return before the
    // first publish.
    BackgroundRun(QString path, QString cacheFolder)
        : m_path(std::move(path))
        , m_cacheFolder(std::move(cacheFolder))
        , m_snapshot(std::make_shared<const EcgAnalysisResult>())
    {
    }

    ~BackgroundRun() override
    {
        // Setting the flag lets the worker loops leave after their current stretch, so the join
        // that follows does not wait for the whole recording.
        cancel();
        // m_thread (the last member) is joined before the rest goes.
    }

    void begin()
    {
        // The thread starts only here, after construction has finished, so run() sees initialised
        // members.
        m_thread = std::jthread([this] { run(); });
    }
    // What begin() starts on a thread of its own, on the calling thread.
    void run();

    // Only the pointer is copied under the lock; the result itself is const, so callers read it
    // without locking while publish swaps in newer ones.
    std::shared_ptr<const EcgAnalysisResult> snapshot() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_snapshot;
    }

    double progress() const override { return m_progress.load(); }
    bool finished() const override { return m_finished.load(); }
    void cancel() override { m_cancel.store(true); }

    // The predicate is checked under m_mutex and finish sets the flag while holding it, so the
    // notify cannot fall between the check and the sleep.
    void wait() const override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_finished.load(); });
    }

private:
    void analyse();
    void publish(EcgAnalysisResult result);
    void fail(EcgAnalysisError::Kind kind, const QString& detail = QString());
    void finish();

    const QString m_path;
    const QString m_cacheFolder;
    std::atomic_bool m_cancel{false};
    std::atomic<double> m_progress{0.0};
    std::atomic_bool m_finished{false};
    mutable std::mutex m_mutex; // guards m_snapshot and signals m_changed
    mutable std::condition_variable m_changed;
    std::shared_ptr<const EcgAnalysisResult> m_snapshot;
    std::jthread m_thread;
};

void BackgroundRun::run()
{
    // A cached result is published as it is with progress at 1, and the recording is not opened.
    if (std::optional<EcgAnalysisResult> cached = EcgAnalysisCache::load(m_cacheFolder, m_path)) {
        m_progress.store(1.0);
        publish(std::move(*cached));
    } else {
        analyse();
    }
    finish();
}

void BackgroundRun::analyse()
{
    // Held by pointer because EcgBlockMaker takes the open file over below.
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(EcgAnalysisError::Kind::Unopenable);
        return;
    }
    EcgFileInfo::Failure failure = EcgFileInfo::Failure::None;
    QString headerFault;
    std::optional<EcgRecordingInfo> read = EcgFileInfo::read(*file, m_path, nullptr, &failure, &headerFault);
    if (!read) {
        fail(errorKindOf(failure), headerFault);
        return;
    }
    const EcgRecordingInfo info = std::move(*read);
    // The bytes after the header must be whole frames: any remainder, e.g. 10 bytes past the last
    // full frame, is PartialFrame.
    if ((file->size() - EcgHeader::Size) % EcgFileInfo::frameBytes(info) != 0) {
        fail(EcgAnalysisError::Kind::PartialFrame);
        return;
    }
    const qint32 rate = info.samplingRate;
    // E.g. at 500 samples a second, fewer than 2500 samples per lead is too short.
    if (info.samplesPerLead < qint64{MinimumSeconds} * rate) {
        fail(EcgAnalysisError::Kind::TooShort);
        return;
    }
    const EcgBlockMaker maker(info, std::move(file), EcgLoader::Filter::Baseline);

    const qint64 segmentSamples = qint64{EcgSegmentAnalysis::SegmentSeconds} * rate;
    // Ceiling division, so the last stretch may be shorter: with 5000 samples a stretch, 12001
    // samples give 3 stretches, the last of 2001.
    const qint64 segments = (info.samplesPerLead + segmentSamples - 1) / segmentSamples;

    // Stretches are analysed on every core in any order and joined in order as they arrive.
    std::mutex joinMutex;
    // One slot per stretch holds a result that finished ahead of its turn until all stretches
    // before it are joined.
    std::vector<std::optional<EcgSegmentAnalysis::Result>> waiting(static_cast<std::size_t>(segments));
    EcgResultAssembly assembly(rate, EcgSegmentAnalysis::displayedLeads(info));
    qint64 joined = 0;
    bool readFailed = false;
    double published = 0;
    std::atomic<qint64> next{0};
    const auto worker = [&] {
        EcgSegmentAnalysis::Workspace workspace;
        // next++ hands each index to exactly one worker; a cancel is seen before the next stretch,
        // not during one.
        for (qint64 index = next++; index < segments && !m_cancel.load(); index = next++) {
            const qint64 first = index * segmentSamples;
            EcgSegmentAnalysis::Result result = EcgSegmentAnalysis::analyse(
                info, maker, first, std::min<qint64>(info.samplesPerLead, first + segmentSamples), workspace);
            // Only the joining and publishing are serialised; the analysis above runs unlocked.
            const std::lock_guard lock(joinMutex);
            readFailed = readFailed || result.readFailed;
            waiting[static_cast<std::size_t>(index)] = std::move(result);
            // Joins every consecutive finished stretch that is ready: with 0 joined and 2 waiting,
            // finishing 1 joins 1 and 2.
            while (joined < segments && waiting[static_cast<std::size_t>(joined)]) {
                assembly.append(*waiting[static_cast<std::size_t>(joined)]);
                waiting[static_cast<std::size_t>(joined)].reset();
                ++joined;
            }
            const double done = static_cast<double>(joined) / static_cast<double>(segments);
            m_progress.store(done);
            // Publishes each time about 2 % more has been joined, but not after the last stretch,
            // which is published complete below.
            if (done - published >= PublishStep && joined < segments) {
                published = done;
                publish(assembly.result(false));
            }
        }
    };
    {
        // A recording of one stretch is analysed on this thread alone: a helper would have nothing to do.
        const int threads = segments == 1 ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 2);
        // At most one helper, with the calling thread as the other worker; the helpers are joined
        // when this block ends, before the shared state is read.
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) {
            helpers.emplace_back(worker);
        }
        worker();
    }
    // After a cancel nothing more is published or stored; the snapshot keeps the last partial
    // result.
    if (m_cancel.load()) {
        return;
    }
    if (readFailed) {
        fail(EcgAnalysisError::Kind::Unreadable);
        return;
    }
    EcgAnalysisResult result = assembly.result(true);
    // A lead counts only if the header marks it stored and it was not flat for the whole duration;
    // a lead flat for 300 of 300 seconds does not.
    const bool anySignal =
        std::any_of(result.quality.leads.begin(), result.quality.leads.end(), [&](const EcgLeadQuality& lead) {
            return info.header.storedFlags[static_cast<std::size_t>(lead.lead)] != 0
                   && lead.flatSeconds < result.quality.durationSeconds;
        });
    if (!anySignal) {
        fail(EcgAnalysisError::Kind::NoSignal);
        return;
    }
    // A failed store is ignored; the result is published all the same.
    EcgAnalysisCache::store(m_cacheFolder, m_path, result);
    publish(std::move(result));
}

// The shared result is built outside the lock so the lock covers only the swap; readers holding
// the old snapshot keep it alive.
void BackgroundRun::publish(EcgAnalysisResult result)
{
    auto shared = std::make_shared<const EcgAnalysisResult>(std::move(result));
    const std::lock_guard lock(m_mutex);
    m_snapshot = std::move(shared);
}

// A failure is published as a complete result carrying only the error.
void BackgroundRun::fail(EcgAnalysisError::Kind kind, const QString& detail)
{
    EcgAnalysisResult result;
    result.error = {kind, m_path, detail};
    result.complete = true;
    publish(std::move(result));
}

// Progress reads 1 afterwards whatever ended the run, failure or cancel included.
void BackgroundRun::finish()
{
    m_progress.store(1.0);
    const std::lock_guard lock(m_mutex);
    m_finished.store(true);
    m_changed.notify_all();
}

} // namespace

// The run lives as long as any holder of the returned pointer; destroying it cancels and joins.
std::shared_ptr<EcgAnalysisRun> EcgAnalysisRun::start(const QString& path, const QString& cacheFolder)
{
    auto run = std::make_shared<BackgroundRun>(path, cacheFolder);
    run->begin();
    return run;
}

EcgAnalysisResult analyseRecording(const QString& path, const QString& cacheFolder)
{
    // The caller waits anyway: it does the work a started run's thread would (and no thread is started
    // for a recording short enough to need no helper).
    BackgroundRun run(path, cacheFolder);
    // run() is called directly, so the object's thread is never started and the destructor has no
    // thread to join.
    run.run();
    // The final snapshot is complete, holding either the result or the error.
    return *run.snapshot();
}
