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

bool EcgBlockMaker::readFrames(qint64 first, qint64 end, std::vector<qint16>& frames) const
{
    const qint64 frameBytes = EcgFileInfo::frameBytes(m_info);
    const qint64 wanted = (end - first) * frameBytes;
    auto* bytes = reinterpret_cast<char*>(frames.data());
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
            break; // the file got shorter: the rest stays zero
        }
        done += got;
    }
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
    std::vector<qint16> interleaved(static_cast<std::size_t>(frames * m_stored));
    const qint64 readEnd = std::min(first + length, readable);
    if (readEnd > inputFirst && !readFrames(inputFirst, readEnd, interleaved)) {
        made.failedAt = inputFirst;
        return made;
    }

    std::array<std::vector<qint16>, EcgLeads::Count> inputs;
    int channel = 0;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (m_info.header.storedFlags[static_cast<std::size_t>(lead)] != 0) {
            auto& input = inputs[static_cast<std::size_t>(lead)];
            input.resize(static_cast<std::size_t>(frames));
            EcgLoader::deinterleaveChannel(interleaved.data(), frames, m_stored, channel++, input.data());
        }
    }
    for (const int lead : {EcgLeads::III, EcgLeads::aVR, EcgLeads::aVL, EcgLeads::aVF}) {
        auto& input = inputs[static_cast<std::size_t>(lead)];
        if (m_info.displays(lead) && input.empty()) {
            input.resize(static_cast<std::size_t>(frames));
            EcgLoader::deriveLead(lead, inputs[EcgLeads::I].data(), inputs[EcgLeads::II].data(), input.data(), frames);
        }
    }

    made.samples.resize(static_cast<std::size_t>(m_info.displayedLeadCount * length));
    qint16* out = made.samples.data();
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (m_info.displays(lead)) {
            BaselineFilter::filterRange(inputs[static_cast<std::size_t>(lead)].data(), first, length, m_half, out);
            out += length;
        }
    }
    return made;
}
