#include "ecgblockmaker.h"

#include "baselinefilter.h"
#include "ecgfileinfo.h"

#include <QIODevice>

#include <algorithm>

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
    return (qint64{m_info.samplesPerLead} + BlockSamples - 1) / BlockSamples;
}

qint64 EcgBlockMaker::blockLength(qint64 block) const
{
    return std::clamp<qint64>(m_info.samplesPerLead - firstSample(block), 0, BlockSamples);
}

bool EcgBlockMaker::readFrames(qint64 first, qint64 end, qint16* frames) const
{
    const qint64 frameBytes = EcgFileInfo::frameBytes(m_info);
    const qint64 wanted = (end - first) * frameBytes;
    auto* bytes = reinterpret_cast<char*>(frames);
    const std::lock_guard lock(m_deviceMutex);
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
    std::fill(bytes + done, bytes + wanted, char{0});
    return true;
}

EcgBlockMaker::Made EcgBlockMaker::make(qint64 block, qint64 readable) const
{
    return makeRange(firstSample(block), blockLength(block), readable);
}

EcgBlockMaker::Made EcgBlockMaker::makeRange(qint64 first, qint64 length, qint64 readable) const
{
    Made made;
    const qint64 inputFirst = std::max<qint64>(0, first - 2 * m_half);
    const qint64 frames = first + length - inputFirst;
    // Filled below before use: the buffers are not cleared first (the whole recording goes through here
    // when it is analysed).
    const std::unique_ptr<qint16[]> interleaved(new qint16[static_cast<std::size_t>(frames * m_stored)]);
    const qint64 readEnd = std::min(first + length, readable);
    const qint64 framesRead = std::max<qint64>(0, readEnd - inputFirst);
    if (framesRead > 0 && !readFrames(inputFirst, readEnd, interleaved.get())) {
        made.failedAt = inputFirst;
        return made;
    }
    std::fill(interleaved.get() + framesRead * m_stored, interleaved.get() + frames * m_stored, qint16{0});

    std::array<std::unique_ptr<qint16[]>, EcgLeads::Count> inputs;
    int channel = 0;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (m_info.header.storedFlags[static_cast<std::size_t>(lead)] != 0) {
            auto& input = inputs[static_cast<std::size_t>(lead)];
            input.reset(new qint16[static_cast<std::size_t>(frames)]);
            EcgLoader::deinterleaveChannel(interleaved.get(), frames, m_stored, channel++, input.get());
        }
    }
    for (const int lead : {EcgLeads::III, EcgLeads::aVR, EcgLeads::aVL, EcgLeads::aVF}) {
        auto& input = inputs[static_cast<std::size_t>(lead)];
        if (m_info.displays(lead) && !input) {
            input.reset(new qint16[static_cast<std::size_t>(frames)]);
            EcgLoader::deriveLead(lead, inputs[EcgLeads::I].get(), inputs[EcgLeads::II].get(), input.get(), frames);
        }
    }

    made.samples.resize(static_cast<std::size_t>(m_info.displayedLeadCount * length));
    qint16* out = made.samples.data();
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (m_info.displays(lead)) {
            BaselineFilter::filterRange(inputs[static_cast<std::size_t>(lead)].get(), first, length, m_half, out);
            out += length;
        }
    }
    return made;
}
