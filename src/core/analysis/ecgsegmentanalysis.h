#pragma once

#include "core/ecg/ecgblockmaker.h"
#include "qrsfeature.h"
#include "signalquality.h"

#include <QtGlobal>

#include <array>
#include <vector>

// The analysis of one stretch of a recording on its own, so that stretches run on both cores at once:
// the quality of every displayed lead second by second and the R peaks of the beats. The stretch is
// read with a window of signal before and after it, so that the detector has settled when the stretch
// begins and sees the whole of a complex at its end; the leads that carry the detection are chosen per
// window of the recording (windows counted from its start), so that overlapping stretches agree.
namespace EcgSegmentAnalysis {

// Seconds of one stretch, and of one window of lead choice (a multiple of whole windows fits a stretch).
constexpr int SegmentSeconds = 480;
constexpr int WindowSeconds = 8;

struct Result
{
    qint64 first = 0; // samples of the stretch: first .. end - 1
    qint64 end = 0;
    std::vector<qint64> beats; // R peaks within the stretch, in order
    int leads = 0;             // displayed leads, in lead order
    // One entry per second of the stretch and displayed lead: quality[second * leads + slot].
    std::vector<SignalQuality::Second> quality;
    bool readFailed = false;
};

// The displayed leads in lead order: the slots of Result::quality.
std::vector<int> displayedLeads(const EcgRecordingInfo& info);

// The memory one thread keeps from one stretch to the next: a stretch's buffers are tens of megabytes,
// which fresh for every stretch would cost the kernel's clearing of their pages.
struct Workspace
{
    EcgBlockMaker::Workspace reading;
    std::vector<SignalQuality::Second> quality;
    std::vector<SignalQuality::Second> leadQuality;
    QrsFeature::Scratch feature;
    std::array<std::vector<qint32>, EcgLeads::Count> slopes; // per stored lead
    std::vector<float> combined;
    std::vector<float> smoothed;
};

Result analyse(const EcgRecordingInfo& info, const EcgBlockMaker& maker, qint64 first, qint64 end,
               Workspace& workspace);

} // namespace EcgSegmentAnalysis
