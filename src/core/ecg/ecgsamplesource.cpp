/*
 * Serves filtered samples from a cache of blocks keyed by block index, each block holding the
 * displayed leads one after another. copySamples makes the absent blocks of its range, then copies
 * through withBlock, which waits on m_changed while another thread makes a block. make marks a
 * block as being made, releases m_mutex while EcgBlockMaker reads, then retakes it to store the
 * result and evict. A read failure lowers m_readable and raises m_generation, so blocks built from
 * lost frames are dropped and remade. The prefetch worker loops over nextWanted, sleeping until a
 * lookingAt hint leaves a block to make.
 */
#include "ecgsamplesource.h"

#include "core/common/log.h"
#include "ecgfileinfo.h"

#include <QFile>

#include <algorithm>

namespace {

// Filtered samples kept in memory, whatever the length of the recording: about 30 minutes of twelve
// leads at 500 Hz, far more than the widest screen and the blocks made ahead of it.
constexpr qint64 CacheBytes = 48LL * 1024 * 1024;
// Never fewer blocks than the widest screen (7680 pixels at 1/5x, 24 blocks) with its neighbours need.
constexpr qint64 MinimumBlocks = 128;

} // namespace

// A file that cannot be opened gives no source and the Unopenable failure; otherwise the device
// overload reads the header.
EcgSampleSource::Opened EcgSampleSource::open(const QString& path, EcgLoader::Filter filter)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return {nullptr, QStringLiteral("打开文件失败，%1").arg(path), EcgFileInfo::Failure::Unopenable};
    }
    return open(std::move(file), path, filter);
}

EcgSampleSource::Opened EcgSampleSource::open(std::unique_ptr<QIODevice> device, const QString& path,
                                              EcgLoader::Filter filter)
{
    Opened opened;
    // On failure the header read fills opened.error and opened.failure, and the source stays null.
    std::optional<EcgRecordingInfo> info = EcgFileInfo::read(*device, path, &opened.error, &opened.failure);
    if (info) {
        opened.source.reset(new EcgSampleSource(std::move(*info), std::move(device), filter));
    }
    return opened;
}

// m_maker is given m_info, which is declared before it and so built first. The capacity is the
// number of blocks of all displayed leads, at two bytes per sample, that fit in CacheBytes, never
// below MinimumBlocks; a count of zero displayed leads is raised to one so it cannot divide by
// zero. m_readable starts at samplesPerLead: nothing reads as zero until a read fails.
EcgSampleSource::EcgSampleSource(EcgRecordingInfo info, std::unique_ptr<QIODevice> device, EcgLoader::Filter filter)
    : m_info(std::move(info))
    , m_maker(m_info, std::move(device), filter)
    , m_capacity(static_cast<std::size_t>(
          std::max(MinimumBlocks,
                   CacheBytes / (std::max(1, m_info.displayedLeadCount) * EcgBlockMaker::BlockSamples * qint64{2}))))
    , m_readable(m_info.samplesPerLead)
{
}

EcgSampleSource::~EcgSampleSource() = default;

void EcgSampleSource::copySamples(int lead, qint64 first, qint64 count, qint16* out) const
{
    if (!m_info.displays(lead)) {
        return;
    }
    // The block holds the displayed leads one after the other, in lead order.
    const auto slot = std::count_if(m_info.displayed.begin(), m_info.displayed.begin() + lead,
                                    [](std::uint8_t shown) { return shown != 0; });
    // A range running past the recording is cut at samplesPerLead; out beyond that is left
    // untouched.
    const qint64 end = std::min(first + count, qint64{m_info.samplesPerLead});
    makeMissing(first, end, true);
    qint64 at = first;
    while (at < end) {
        const qint64 index = at / EcgBlockMaker::BlockSamples;
        const qint64 blockFirst = EcgBlockMaker::firstSample(index);
        const qint64 length = m_maker.blockLength(index);
        // The part of the range inside this block; the last block may be shorter than
        // BlockSamples, hence blockLength. A range starting mid-block copies from at - blockFirst
        // to the block end, then continues at the next block's first sample.
        const qint64 n = std::min(end, blockFirst + length) - at;
        withBlock(index, [&](const Block& block) {
            // The lead's samples start at slot * length because each lead in the block takes
            // length samples.
            std::copy_n(block.samples.data() + slot * length + (at - blockFirst), n, out + (at - first));
        });
        at += n;
    }
}

void EcgSampleSource::prepare(qint64 first, qint64 count) const
{
    // countMisses is false, so making the first screen ahead of time is not counted as a reader
    // miss.
    makeMissing(first, std::min(first + count, qint64{m_info.samplesPerLead}), false);
}

void EcgSampleSource::makeMissing(qint64 first, qint64 end, bool countMisses) const
{
    std::unique_lock lock(m_mutex);
    for (qint64 index = first / EcgBlockMaker::BlockSamples; EcgBlockMaker::firstSample(index) < end; ++index) {
        // contains is also true for a block still being made, which is left to its maker;
        // withBlock then waits for it.
        if (!m_blocks.contains(index)) {
            m_misses += countMisses ? 1 : 0;
            make(index, lock);
        }
    }
}

void EcgSampleSource::lookingAt(qint64 first, qint64 count, int direction) const
{
    const std::lock_guard lock(m_mutex);
    m_hint.first = first;
    m_hint.count = count;
    // Direction 0 keeps the last direction, so a pause does not forget which way the reader was
    // moving.
    if (direction != 0) {
        m_hint.direction = direction;
    }
    // Wakes the worker, whose wait re-checks nextWanted against the new hint.
    m_changed.notify_all();
}

void EcgSampleSource::startPrefetch()
{
    // Started at most once; destroying m_worker requests stop, which also ends its wait on
    // m_changed, and joins it.
    if (!m_worker.joinable()) {
        m_worker = std::jthread([this](std::stop_token stop) { prefetch(std::move(stop)); });
    }
}

qint64 EcgSampleSource::readerMisses() const
{
    const std::lock_guard lock(m_mutex);
    return m_misses;
}

template <typename Use> void EcgSampleSource::withBlock(qint64 index, Use use) const
{
    std::unique_lock lock(m_mutex);
    bool missed = false;
    for (;;) {
        const auto found = m_blocks.find(index);
        if (found == m_blocks.end()) {
            missed = true;
            // A block that is absent, including one evicted after it was made, is made by this
            // thread.
            make(index, lock);
            continue;
        }
        if (!found->second.ready) {
            missed = true;
            m_changed.wait(lock);
            continue;
        }
        // The miss counts once per call however many times the loop waited. use runs under
        // m_mutex, so eviction cannot free the block during the copy.
        found->second.lastUse = ++m_clock;
        m_misses += missed ? 1 : 0;
        use(found->second);
        return;
    }
}

void EcgSampleSource::make(qint64 index, std::unique_lock<std::mutex>& lock) const
{
    // Inserting a default Block with ready false is the marker that the block is being made.
    m_blocks[index]; // being made: others wait for it instead of making it twice
    for (;;) {
        const quint64 generation = m_generation;
        // Generation and readable limit are captured before unlocking, so a failure on another
        // thread while reading shows up as a changed generation.
        const qint64 readable = m_readable;
        lock.unlock();
        EcgBlockMaker::Made made = m_maker.make(index, readable);
        lock.lock();
        if (made.failedAt) {
            // Only a failure before the current limit lowers it; either way the block is made
            // again with the limit as it now stands.
            if (*made.failedAt < m_readable) {
                readFailed(*made.failedAt);
            }
            continue;
        }
        if (generation != m_generation) {
            continue; // made from frames that now read as zero
        }
        Block& block = m_blocks[index];
        block.samples = std::move(made.samples);
        block.ready = true;
        block.lastUse = ++m_clock;
        // Eviction runs after the new block counts as ready; blocks still being made are never
        // evicted.
        evict();
        m_changed.notify_all();
        return;
    }
}

void EcgSampleSource::readFailed(qint64 frame) const
{
    MLOG_DEBUG(QStringLiteral("读取文件失败，%1").arg(m_info.path));
    m_readable = frame;
    ++m_generation;
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        // Only ready blocks whose input reaches past the failed frame are dropped; blocks being
        // made see the new generation in make and are remade.
        it = it->second.ready && m_maker.inputEnd(it->first) > frame ? m_blocks.erase(it) : std::next(it);
    }
    m_changed.notify_all();
}

void EcgSampleSource::evict() const
{
    std::size_t ready = 0;
    for (const auto& [index, block] : m_blocks) {
        ready += block.ready ? 1 : 0;
    }
    // With a hint count of two blocks' worth of samples, around is 3 * (2 + 1) = 9: blocks from
    // nine before the first visible one to nine after the last count as near.
    const qint64 around = 3 * (m_hint.count / EcgBlockMaker::BlockSamples + 1);
    const qint64 low = m_hint.first / EcgBlockMaker::BlockSamples - around;
    const qint64 high = (m_hint.first + m_hint.count) / EcgBlockMaker::BlockSamples + around;
    while (ready > m_capacity) {
        // The least recently used block, preferably one away from where the reader looks.
        auto victim = m_blocks.end();
        bool victimNear = true;
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (!it->second.ready) {
                continue;
            }
            const bool near = it->first >= low && it->first <= high;
            // A far block replaces a near victim; among blocks equally near, the least recently
            // used wins. As ready exceeds m_capacity, at least one ready block exists, so a victim
            // is always found.
            if (victim == m_blocks.end() || (victimNear && !near)
                || (near == victimNear && it->second.lastUse < victim->second.lastUse)) {
                victim = it;
                victimNear = near;
            }
        }
        m_blocks.erase(victim);
        --ready;
    }
}

qint64 EcgSampleSource::nextWanted() const
{
    const qint64 last = m_maker.blockCount() - 1;
    // Before the first lookingAt the hint count is 0, so the worker sleeps.
    if (m_hint.count <= 0 || last < 0) {
        return -1;
    }
    const qint64 first = std::clamp<qint64>(m_hint.first / EcgBlockMaker::BlockSamples, 0, last);
    const qint64 end = std::clamp<qint64>((m_hint.first + m_hint.count - 1) / EcgBlockMaker::BlockSamples, 0, last);
    // Two screens ahead in the direction of travel and one behind, within a quarter of the cache.
    const qint64 screen =
        std::min<qint64>(m_hint.count / EcgBlockMaker::BlockSamples + 1, static_cast<qint64>(m_capacity) / 8);
    const auto absent = [&](qint64 index) { return index >= 0 && index <= last && !m_blocks.contains(index); };
    for (qint64 index = first; index <= end; ++index) {
        if (absent(index)) {
            return index;
        }
    }
    // The initial direction is 1, so forward is assumed until the reader moves back.
    const bool forward = m_hint.direction >= 0;
    for (qint64 step = 1; step <= 2 * screen; ++step) {
        const qint64 index = forward ? end + step : first - step;
        if (absent(index)) {
            return index;
        }
    }
    for (qint64 step = 1; step <= screen; ++step) {
        const qint64 index = forward ? first - step : end + step;
        if (absent(index)) {
            return index;
        }
    }
    return -1;
}

void EcgSampleSource::prefetch(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        const qint64 next = nextWanted();
        if (next < 0) {
            // The wait returns on a stop request as well as when nextWanted finds a block.
            m_changed.wait(lock, stop, [this] { return nextWanted() >= 0; });
            continue;
        }
        make(next, lock);
    }
}
