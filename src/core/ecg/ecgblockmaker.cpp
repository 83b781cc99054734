#include "ecgblockmaker.h"

#include "baselinefilter.h"
#include "ecgfileinfo.h"

#include <QIODevice>

#include <algorithm>

namespace {

// The most read at once into the frame buffer.
constexpr qint64 PieceBytes = 256 * 1024;

} // namespace

EcgBlockMaker::EcgBlockMaker(const EcgRecordingInfo& info, std::unique_ptr<QIODevice> device, EcgLoader::Filter filter)
    : m_info(info)
    , m_stored(info.header.storedLeadCount())
    , m_half(filter == EcgLoader::Filter::Baseline ? BaselineFilter::halfWindowFor(info.samplingRate) : 0)
    , m_device(std::move(device))
{
}

EcgBlockMaker::~EcgBlockMaker() = default;

qint64 EcgBlockMaker::blockCount() const
{
    // Ceiling division, so a short last block still counts: 20000 samples give (20000 + 8191) /
    // 8192 = 3 blocks, and an empty recording gives 0.
    return (qint64{m_info.samplesPerLead} + BlockSamples - 1) / BlockSamples;
}

qint64 EcgBlockMaker::blockLength(qint64 block) const
{
    // For 20000 samples, block 2 holds 20000 - 16384 = 3616 samples; a block past the end clamps
    // to 0 rather than going negative.
    return std::clamp<qint64>(m_info.samplesPerLead - firstSample(block), 0, BlockSamples);
}

bool EcgBlockMaker::readFrames(qint64 first, qint64 end, qint16* frames) const
{
    const qint64 frameBytes = EcgFileInfo::frameBytes(m_info);
    const qint64 wanted = (end - first) * frameBytes;
    auto* bytes = reinterpret_cast<char*>(frames);
    const std::lock_guard lock(m_deviceMutex);
    // Frames follow the header directly, so frame i starts at byte Size + i * frameBytes.
    if (!m_device->seek(EcgHeader::Size + first * frameBytes)) {
        return false;
    }
    qint64 done = 0;
    while (done < wanted) {
        const qint64 got = m_device->read(bytes + done, wanted - done);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break; // the file got shorter: the rest reads as zero
        }
        done += got;
    }
    // The unread tail is zeroed so that later code sees the same zeros a whole-file load leaves.
    std::fill(bytes + done, bytes + wanted, char{0});
    return true;
}

EcgBlockMaker::Made EcgBlockMaker::make(qint64 block, qint64 readable) const
{
    // Each call gets a Workspace of its own, so concurrent calls share nothing but the locked
    // device.
    Workspace workspace;
    makeRange(firstSample(block), blockLength(block), readable, workspace);
    return std::move(workspace.made);
}

void EcgBlockMaker::makeRange(qint64 first, qint64 length, qint64 readable, Workspace& workspace) const
{
    Made& made = workspace.made;
    made.failedAt.reset();
    // Output k depends on inputs k - 2H .. k. With first 8192 and H 100, inputs start at 7992 and
    // frames = 8392. Near the start the value clamps to 0 and filterRange pads from input 0.
    const qint64 inputFirst = std::max<qint64>(0, first - 2 * m_half);
    const qint64 frames = first + length - inputFirst;
    std::array<qint16*, EcgLeads::Count> channels{};
    // Channels are filled in lead order, which is the order deinterleave hands each frame's
    // columns out in.
    int stored = 0;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (m_info.header.storedFlags[static_cast<std::size_t>(lead)] != 0) {
            Samples& input = workspace.inputs[static_cast<std::size_t>(lead)];
            input.resize(static_cast<std::size_t>(frames));
            channels[static_cast<std::size_t>(stored++)] = input.data();
        }
    }
    // Read and de-interleaved a piece at a time: the read's copy lands in memory that stays in the
    // second-level cache, and the de-interleaving takes it from there (a view's block is one piece).
    const qint64 pieceFrames = std::max<qint64>(1, PieceBytes / EcgFileInfo::frameBytes(m_info));
    Samples& interleaved = workspace.frames;
    // Sized for one piece, or for fewer frames when the whole span is shorter than a piece.
    interleaved.resize(static_cast<std::size_t>(std::min(frames, pieceFrames) * m_stored));
    // Reading stops at the span's end or at `readable`, whichever comes first.
    const qint64 readEnd = std::min(first + length, readable);
    for (qint64 done = 0; done < frames; done += pieceFrames) {
        const qint64 piece = std::min(pieceFrames, frames - done);
        const qint64 at = inputFirst + done;
        // A piece that starts past readEnd reads 0 frames and is all zero; a piece that straddles
        // it reads only up to it.
        const qint64 framesRead = std::clamp<qint64>(readEnd - at, 0, piece);
        if (framesRead > 0 && !readFrames(at, at + framesRead, interleaved.data())) {
            // The return comes before made.samples is resized, so callers must check failedAt
            // before using the samples.
            made.failedAt = inputFirst;
            return;
        }
        std::fill(interleaved.begin() + framesRead * m_stored, interleaved.begin() + piece * m_stored, qint16{0});
        std::array<qint16*, EcgLeads::Count> into{};
        for (int channel = 0; channel < stored; ++channel) {
            // Each channel's write position moves on by the frames already done.
            into[static_cast<std::size_t>(channel)] = channels[static_cast<std::size_t>(channel)] + done;
        }
        EcgLoader::deinterleave(interleaved.data(), piece, m_stored, into.data());
    }
    for (const int lead : {EcgLeads::III, EcgLeads::aVR, EcgLeads::aVL, EcgLeads::aVF}) {
        if (m_info.displays(lead) && m_info.header.storedFlags[static_cast<std::size_t>(lead)] == 0) {
            Samples& input = workspace.inputs[static_cast<std::size_t>(lead)];
            input.resize(static_cast<std::size_t>(frames));
            EcgLoader::deriveLead(lead, workspace.inputs[EcgLeads::I].data(), workspace.inputs[EcgLeads::II].data(),
                                  input.data(), frames);
        }
    }

    // Every displayed lead gets exactly `length` samples, placed back to back.
    made.samples.resize(static_cast<std::size_t>(m_info.displayedLeadCount * length));
    qint16* out = made.samples.data();
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (m_info.displays(lead)) {
            // The inputs start at inputFirst, which is the max(0, first - 2 * half) that
            // filterRange expects.
            BaselineFilter::filterRange(workspace.inputs[static_cast<std::size_t>(lead)].data(), first, length, m_half,
                                        out);
            out += length;
        }
    }
}
