#pragma once

#include "ecgloader.h"
#include "ecgsamples.h"

#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QIODevice;

// Makes the display samples of one block of a recording from its file: reads the frames the block
// needs (the block itself and the 2H frames of filter history before it), de-interleaves them,
// computes III, aVR, aVL and aVF from I and II, and runs the baseline filter over the block. Every
// sample equals the one the whole-file load gives at the same index. Safe to call from several threads:
// the device is read under a lock of its own, the rest works on the caller's memory.
class EcgBlockMaker
{
public:
    // 16 s at 500 Hz: a jump costs about the screen it shows (10 s at 1x, 50 s at 1/5x on 1000 pixels)
    // rather than a long block around it, and the 2H frames of history read again stay under a tenth.
    static constexpr qint64 BlockSamples = 8192;

    struct Made
    {
        // The block's samples of every displayed lead, lead after lead in lead order.
        std::vector<qint16> samples;
        // The first frame of a read that failed: nothing of the block was made.
        std::optional<qint64> failedAt;
    };

    // Samples that are written before they are read: growing the buffer does not clear it first.
    template <typename T> struct UnclearingAllocator : std::allocator<T>
    {
        using value_type = T;
        UnclearingAllocator() = default;
        template <typename U> explicit UnclearingAllocator(const UnclearingAllocator<U>&) noexcept {}
        template <typename U> struct rebind
        {
            using other = UnclearingAllocator<U>;
        };
        template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    };
    using Samples = std::vector<qint16, UnclearingAllocator<qint16>>;

    // The memory of the read and of the unfiltered leads, kept by a reader going through the whole
    // recording from one span to the next: fresh memory for every span costs the kernel's clearing of
    // its pages.
    struct Workspace
    {
        Samples frames;
        std::array<Samples, EcgLeads::Count> inputs;
        Made made;
    };

    EcgBlockMaker(const EcgRecordingInfo& info, std::unique_ptr<QIODevice> device, EcgLoader::Filter filter);
    ~EcgBlockMaker();

    qint64 blockCount() const;
    // Samples in a block (the last one may be short).
    qint64 blockLength(qint64 block) const;
    // The frames whose samples the block depends on end here (exclusive).
    qint64 inputEnd(qint64 block) const { return firstSample(block) + blockLength(block); }
    static qint64 firstSample(qint64 block) { return block * BlockSamples; }

    // Frames from `readable` on are taken as zero, as a whole-file read leaves what it could not read.
    Made make(qint64 block, qint64 readable) const;
    // The same for any samples first .. first + length - 1 (within the recording), into workspace.made:
    // what a reader going through the whole recording in long spans uses, each span with one read.
    void makeRange(qint64 first, qint64 length, qint64 readable, Workspace& workspace) const;

private:
    // Reads frames [first, end) into frames (zero beyond a short read); false when a read failed.
    bool readFrames(qint64 first, qint64 end, qint16* frames) const;

    const EcgRecordingInfo& m_info;
    const int m_stored;
    const int m_half;
    mutable std::mutex m_deviceMutex;
    std::unique_ptr<QIODevice> m_device;
};
