#include "ecgloader.h"

#include "baselinefilter.h"
#include "core/common/log.h"
#include "ecgfileinfo.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace EcgLoader {

namespace {

// The read buffer holds up to 1,048,576 frames (S x 2 MiB): whole frames per read, a fixed size
// however long the recording.
constexpr qint64 FramesPerRead = 1048576;

bool cancelled(const std::atomic_bool* cancel)
{
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Below this many samples in all the jobs together, starting a thread costs more than the work it
// would take over (a few seconds of a recording); the calling thread does it all.
constexpr qint64 SpreadMinimumSamples = 262144;

// Runs job(0) .. job(jobs - 1), each over `samplesPerJob` samples, on up to one thread per core (the
// calling thread included).
template <typename Job> void runSpread(int jobs, qint64 samplesPerJob, const Job& job)
{
    const int cores =
        samplesPerJob * jobs < SpreadMinimumSamples ? 1 : static_cast<int>(std::thread::hardware_concurrency());
    const int threads = std::clamp(cores, 1, std::max(jobs, 1));
    std::atomic_int next{0};
    const auto worker = [&] {
        for (int index = next++; index < jobs; index = next++) {
            job(index);
        }
    };
    // Declared after what the helpers use: leaving the function joins them first.
    std::vector<std::jthread> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(worker);
    }
    worker();
}

// A zero-filled lead buffer. Large blocks come straight from the kernel as zero pages, so nothing is
// written up front; on Linux they are backed by huge pages where possible, which saves hundreds of
// thousands of page faults when a long recording is first written.
qint16* allocateLead(std::size_t bytes)
{
    void* block = std::calloc(bytes, 1);
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t HugePage = 2 * 1024 * 1024;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + HugePage - 1) & ~(HugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(HugePage - 1);
    if (block != nullptr && end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return static_cast<qint16*>(block);
}

Result failure(const QString& text)
{
    Result result;
    result.error = text;
    return result;
}

Result outOfMemory(const QString& path)
{
    const QString text = QStringLiteral("内存不足，无法显示数据文件，%1").arg(path);
    MLOG_DEBUG(text);
    Result result = failure(text);
    result.outOfMemory = true;
    return result;
}

// Reads whole frames from offset 500 into the channels. Returns false with a logged error text when a
// read failed; what was read stays, the rest of the channels stays zero.
bool readFrames(QFile& file, EcgRecording& recording, qint16* const* channels, int stored, qint16* buffer,
                const std::atomic_bool* cancel, QString* error)
{
    const qint64 frameBytes = qint64{2} * stored;
    const qint64 totalFrames = recording.samplesPerLead;
    qint64 frame = 0;
    qint64 carried = 0; // bytes of an incomplete frame left by a short read
    auto* bytes = reinterpret_cast<char*>(buffer);
    while (frame < totalFrames && !cancelled(cancel)) {
        const qint64 wanted = std::min(FramesPerRead, totalFrames - frame) * frameBytes - carried;
        const qint64 got = file.read(bytes + carried, wanted);
        if (got < 0) {
            *error = QStringLiteral("读取文件失败，%1").arg(recording.path);
            MLOG_DEBUG(*error);
            return false;
        }
        if (got == 0) {
            break;
        }
        const qint64 available = carried + got;
        const qint64 frames = available / frameBytes;
        // One job per channel: each reads the whole chunk but writes only its own lead.
        runSpread(stored, frames, [&](int channel) {
            deinterleaveChannel(buffer, frames, stored, channel, channels[channel] + frame);
        });
        frame += frames;
        carried = available - frames * frameBytes;
        std::memmove(bytes, bytes + frames * frameBytes, static_cast<std::size_t>(carried));
    }
    return true;
}

void deriveAndFilter(EcgRecording& recording, const std::atomic_bool* cancel, Filter filter)
{
    const qint64 count = recording.samplesPerLead;
    const qint16* leadI = recording.lead(EcgLeads::I);
    const qint16* leadII = recording.lead(EcgLeads::II);
    std::vector<int> derived;
    for (const int lead : {EcgLeads::III, EcgLeads::aVR, EcgLeads::aVL, EcgLeads::aVF}) {
        if (recording.displayed[static_cast<std::size_t>(lead)] != 0
            && recording.header.storedFlags[static_cast<std::size_t>(lead)] == 0) {
            derived.push_back(lead);
        }
    }
    // All computed leads read the unfiltered I and II, so they are complete before any filtering.
    runSpread(static_cast<int>(derived.size()), count, [&](int job) {
        const int lead = derived[static_cast<std::size_t>(job)];
        deriveLead(lead, leadI, leadII, recording.leads[static_cast<std::size_t>(lead)].get(), count);
    });

    const int half = BaselineFilter::halfWindowFor(recording.samplingRate);
    if (half == 0 || filter == Filter::None) {
        return;
    }
    std::vector<int> shown;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (recording.lead(lead) != nullptr) {
            shown.push_back(lead);
        }
    }
    runSpread(static_cast<int>(shown.size()), count, [&](int job) {
        const int lead = shown[static_cast<std::size_t>(job)];
        BaselineFilter::filterLead(recording.leads[static_cast<std::size_t>(lead)].get(), count, half, cancel);
    });
}

} // namespace

void deinterleaveChannel(const qint16* frames, qint64 frameCount, int stored, int channel, qint16* target)
{
    const qint16* source = frames + channel;
    for (qint64 i = 0; i < frameCount; ++i) {
        target[i] = qFromLittleEndian(source[i * stored]);
    }
}

namespace {

// The recorder's usual eight stored leads (I, II, V1-V6) as one group of eight interleaved loads, which
// the vectoriser turns into shuffles.
void deinterleaveEight(const qint16* __restrict frames, qint64 frameCount, qint16* const* channels)
{
    qint16* __restrict c0 = channels[0];
    qint16* __restrict c1 = channels[1];
    qint16* __restrict c2 = channels[2];
    qint16* __restrict c3 = channels[3];
    qint16* __restrict c4 = channels[4];
    qint16* __restrict c5 = channels[5];
    qint16* __restrict c6 = channels[6];
    qint16* __restrict c7 = channels[7];
    for (qint64 i = 0; i < frameCount; ++i) {
        const qint16* frame = frames + i * 8;
        c0[i] = qFromLittleEndian(frame[0]);
        c1[i] = qFromLittleEndian(frame[1]);
        c2[i] = qFromLittleEndian(frame[2]);
        c3[i] = qFromLittleEndian(frame[3]);
        c4[i] = qFromLittleEndian(frame[4]);
        c5[i] = qFromLittleEndian(frame[5]);
        c6[i] = qFromLittleEndian(frame[6]);
        c7[i] = qFromLittleEndian(frame[7]);
    }
}

} // namespace

void deinterleave(const qint16* frames, qint64 frameCount, int stored, qint16* const* channels)
{
    if (stored == 8) {
        deinterleaveEight(frames, frameCount, channels);
        return;
    }
    // Pieces that stay in the first-level cache while every channel takes its samples out of them.
    constexpr qint64 Piece = 1024;
    for (qint64 first = 0; first < frameCount; first += Piece) {
        const qint64 count = std::min(Piece, frameCount - first);
        for (int channel = 0; channel < stored; ++channel) {
            deinterleaveChannel(frames + first * stored, count, stored, channel, channels[channel] + first);
        }
    }
}

void deriveLead(int lead, const qint16* leadI, const qint16* leadII, qint16* out, qint64 count)
{
    switch (lead) {
    case EcgLeads::III:
        for (qint64 i = 0; i < count; ++i) {
            out[i] = static_cast<qint16>(leadII[i] - leadI[i]);
        }
        break;
    case EcgLeads::aVR:
        for (qint64 i = 0; i < count; ++i) {
            out[i] = static_cast<qint16>(-((leadI[i] + leadII[i]) / 2));
        }
        break;
    case EcgLeads::aVL:
        for (qint64 i = 0; i < count; ++i) {
            out[i] = static_cast<qint16>(leadI[i] - leadII[i] / 2);
        }
        break;
    case EcgLeads::aVF:
        for (qint64 i = 0; i < count; ++i) {
            out[i] = static_cast<qint16>(leadII[i] - leadI[i] / 2);
        }
        break;
    default:
        break;
    }
}

Result load(const QString& path, const std::atomic_bool* cancel, Filter filter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return failure(QStringLiteral("打开文件失败，%1").arg(path));
    }
    QString error;
    std::optional<EcgRecordingInfo> info = EcgFileInfo::read(file, path, &error);
    if (!info) {
        return failure(error);
    }
    auto recording = std::make_unique<EcgRecording>();
    static_cast<EcgRecordingInfo&>(*recording) = std::move(*info);
    const qint64 frames = recording->samplesPerLead;
    const int stored = recording->header.storedLeadCount();

    const auto leadBytes = static_cast<std::size_t>(std::max<qint64>(frames, 1)) * sizeof(qint16);
    std::vector<qint16*> channels;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (recording->displayed[static_cast<std::size_t>(lead)] == 0) {
            continue;
        }
        auto& buffer = recording->leads[static_cast<std::size_t>(lead)];
        buffer.reset(allocateLead(leadBytes));
        if (!buffer) {
            return outOfMemory(path);
        }
        if (recording->header.storedFlags[static_cast<std::size_t>(lead)] != 0) {
            channels.push_back(buffer.get());
        }
    }
    // No bigger than the recording: a short file does not pay for the buffer of a long one.
    const qint64 bufferFrames = std::clamp<qint64>(frames, 1, FramesPerRead);
    const EcgRecording::LeadBuffer readBuffer(
        static_cast<qint16*>(std::malloc(static_cast<std::size_t>(bufferFrames * stored) * sizeof(qint16))));
    if (!readBuffer) {
        return outOfMemory(path);
    }

    Result result;
    readFrames(file, *recording, channels.data(), stored, readBuffer.get(), cancel, &result.error);
    if (cancelled(cancel)) {
        return failure(QStringLiteral("cancelled"));
    }
    deriveAndFilter(*recording, cancel, filter);
    if (cancelled(cancel)) {
        return failure(QStringLiteral("cancelled"));
    }
    result.recording = std::move(recording);
    return result;
}

} // namespace EcgLoader
