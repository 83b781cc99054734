#include "demorecordings.h"

#include "syntheticecg.h"

#include "core/recording/datahead.h"

#include <QSaveFile>

namespace DemoRecordings {

namespace {

constexpr int Rate = 250;
constexpr int StoredLead = 10; // V5: what a lead mode 1 recorder's one channel is read as
constexpr int BytesPerFrame = 2;
// Ten seconds of frames per write keeps memory small whatever the length.
constexpr qint64 FramesPerBlock = 10LL * Rate;

DATA_HEAD header(const Content& content, qint64 frames)
{
    DATA_HEAD head;
    head.setGainFactor(10000);
    head.setHeaderText("MOVIRA DEMO RECORDING");
    head.setStartTime(static_cast<qint32>(content.startTime));
    head.setEndTime(static_cast<qint32>(content.startTime + frames / Rate));
    head.setSamplingRate(Rate);
    head.setLeadMode(1);
    for (int lead = 0; lead < DATA_HEAD::LeadCount; ++lead) {
        head.setLeadFlagByte(lead, lead == StoredLead ? '1' : '0');
    }
    return head;
}

} // namespace

qint64 sizeFor(qint64 seconds)
{
    return DATA_HEAD::Size + seconds * Rate * BytesPerFrame;
}

bool write(const QString& path, const Content& content)
{
    if (content.size < DATA_HEAD::Size) {
        return false;
    }
    const qint64 frames = (content.size - DATA_HEAD::Size) / BytesPerFrame;
    std::array<bool, 12> stored{};
    stored[StoredLead] = true;
    const SyntheticEcg ecg(Rate, content.beatsPerMinute);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header(content, frames).toBytes()) != DATA_HEAD::Size) {
        return false;
    }
    for (qint64 frame = 0; frame < frames; frame += FramesPerBlock) {
        const QByteArray block = ecg.frames(frame, qMin(FramesPerBlock, frames - frame), stored);
        if (file.write(block) != block.size()) {
            return false;
        }
    }
    // A registered size that is not a whole number of frames ends in a zero byte.
    const qint64 rest = content.size - DATA_HEAD::Size - frames * BytesPerFrame;
    return file.write(QByteArray(rest, '\0')) == rest && file.commit();
}

} // namespace DemoRecordings
