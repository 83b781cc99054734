#pragma once

#include "ecgblockmaker.h"
#include "ecgfileinfo.h"
#include "ecgloader.h"
#include "ecgsamples.h"

#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class QIODevice;

// A recording read on demand: only the header is read when it is opened; the samples are made block by
// block (EcgBlockMaker) when they are first asked for and kept in a cache of bounded size, so that a
// recording of any length opens at once and browsing it needs the same memory whatever its length.
// Once started, a worker of its own makes the blocks around the place the reader is looking at ahead of
// time, further in the direction it moves.
//
// Threads: copySamples, lookingAt and prepare may be called from one reader thread (and the worker
// runs beside it); the cache and the hint are guarded by m_mutex.
//
// A failed read is logged ("读取文件失败，<path>") and taken, as the whole-file load does, as the end
// of what can be read: from the frame where it failed every sample reads as zero before filtering.
class EcgSampleSource final : public EcgSamples
{
public:
    struct Opened
    {
        std::unique_ptr<EcgSampleSource> source; // null when the header could not be used
        QString error;                           // why, with the path
        EcgFileInfo::Failure failure = EcgFileInfo::Failure::None;
    };

    // Reads the header of the file; the samples are read when they are asked for.
    static Opened open(const QString& path, EcgLoader::Filter filter = EcgLoader::Filter::Baseline);
    // The same over a device open for reading, named path in texts.
    static Opened open(std::unique_ptr<QIODevice> device, const QString& path,
                       EcgLoader::Filter filter = EcgLoader::Filter::Baseline);
    ~EcgSampleSource() override;
    EcgSampleSource(const EcgSampleSource&) = delete;
    EcgSampleSource& operator=(const EcgSampleSource&) = delete;

    const EcgRecordingInfo& info() const override { return m_info; }
    void copySamples(int lead, qint64 first, qint64 count, qint16* out) const override;
    void lookingAt(qint64 first, qint64 count, int direction) const override;

    // Makes the blocks of a range now (the first screen, before it is announced).
    void prepare(qint64 first, qint64 count) const;
    // Starts the worker that makes the blocks around the last lookingAt ahead of time.
    void startPrefetch();
    // How often the reader found a block not made yet and had to make it or wait for it.
    qint64 readerMisses() const;

private:
    struct Block
    {
        std::vector<qint16> samples; // empty while being made
        bool ready = false;
        quint64 lastUse = 0;
    };
    struct Hint
    {
        qint64 first = 0;
        qint64 count = 0;
        int direction = 1;
    };

    EcgSampleSource(EcgRecordingInfo info, std::unique_ptr<QIODevice> device, EcgLoader::Filter filter);

    // Calls use(block) with the block made and m_mutex held; a block that was not ready counts as a miss.
    template <typename Use> void withBlock(qint64 index, Use use) const;
    // Makes the blocks of samples first .. end - 1 that are neither made nor being made; those the worker
    // is making are left to it, so that the blocks of a jump are made on two threads at once.
    void makeMissing(qint64 first, qint64 end, bool countMisses) const;
    // Makes an absent block; called and returns with the lock held (released while reading).
    void make(qint64 index, std::unique_lock<std::mutex>& lock) const;
    void readFailed(qint64 frame) const;
    void evict() const;
    // The first block around the hint that is neither made nor being made; -1 when there is none.
    qint64 nextWanted() const;
    void prefetch(std::stop_token stop);

    const EcgRecordingInfo m_info;
    const EcgBlockMaker m_maker;
    const std::size_t m_capacity; // blocks kept

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    mutable std::map<qint64, Block> m_blocks;
    mutable quint64 m_clock = 0;
    mutable qint64 m_readable;        // frames from here on read as zero
    mutable quint64 m_generation = 0; // raised when m_readable drops: blocks made before are stale
    mutable Hint m_hint;
    mutable qint64 m_misses = 0;
    // Last: stopped and joined before the members it uses go.
    std::jthread m_worker;
};
