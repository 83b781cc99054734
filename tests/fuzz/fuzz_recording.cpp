// A recording file as a recorder or a download hands it in: the import's header reader, the header
// parser, the view's on-demand source, whose samples must equal those of the whole-file load at the
// start, the end and across a block boundary of every displayed lead, and the local analysis, whose
// result must hold together (or say why there is none).
#include "fuzzfile.h"

#include "core/analysis/ecganalysisrun.h"
#include "core/ecg/ecgheader.h"
#include "core/ecg/ecgloader.h"
#include "core/ecg/ecgrecording.h"
#include "core/ecg/ecgsamplesource.h"
#include "core/recording/readfilehead.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void compareRange(const EcgSamples& whole, const EcgSamples& onDemand, int lead, qint64 first, qint64 count)
{
    first = std::clamp<qint64>(first, 0, whole.info().samplesPerLead);
    count = std::min(count, whole.info().samplesPerLead - first);
    if (count <= 0) {
        return;
    }
    std::vector<qint16> expected(static_cast<std::size_t>(count));
    std::vector<qint16> got(static_cast<std::size_t>(count));
    whole.copySamples(lead, first, count, expected.data());
    onDemand.copySamples(lead, first, count, got.data());
    if (expected != got) {
        std::abort();
    }
}

// Beats in order inside the recording, intervals and rates never negative, usable seconds within the
// duration and the verdict that the usable share gives.
void checkAnalysis(const QString& path, const EcgRecordingInfo* info)
{
    const EcgAnalysisResult result = analyseRecording(path, QString());
    if (!result.complete) {
        std::abort();
    }
    if (!result.error.isEmpty()) {
        if (!result.beats.empty() || !result.minutes.empty()) {
            std::abort();
        }
        return;
    }
    if (info == nullptr) {
        std::abort();
    }
    const EcgQuality& quality = result.quality;
    if (quality.usableSeconds < 0 || quality.usableSeconds > quality.durationSeconds
        || quality.usableBySecond.size() != static_cast<std::size_t>(quality.durationSeconds)) {
        std::abort();
    }
    const qint64 usable = quality.usableSeconds;
    const qint64 duration = quality.durationSeconds;
    const EcgQualityVerdict expected = duration > 0 && usable * 10 >= duration * 9   ? EcgQualityVerdict::Good
                                       : duration > 0 && usable * 10 >= duration * 6 ? EcgQualityVerdict::Fair
                                                                                     : EcgQualityVerdict::Poor;
    if (quality.verdict != expected) {
        std::abort();
    }
    std::int64_t previous = -1;
    for (const EcgBeat& beat : result.beats) {
        if (beat.sample <= previous || beat.sample >= info->samplesPerLead || !(beat.rrMs >= 0)) {
            std::abort();
        }
        previous = beat.sample;
    }
    for (const EcgMinuteRate& minute : result.minutes) {
        if (minute.bpm.has_value() != minute.min.has_value() || minute.bpm.has_value() != minute.max.has_value()) {
            std::abort();
        }
        if (minute.bpm && !(*minute.min <= *minute.bpm && *minute.bpm <= *minute.max && *minute.min > 0)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile::write(QStringLiteral("input.rcd"), data, size);
    EcgHeader::parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const EcgSampleSource::Opened opened = EcgSampleSource::open(path);
    const EcgLoader::Result loaded = EcgLoader::load(path);
    if (bool(opened.source) != bool(loaded.recording)) {
        std::abort();
    }
    if (opened.source) {
        const EcgSamples& whole = *loaded.recording;
        const EcgSamples& onDemand = *opened.source;
        if (whole.info().samplesPerLead != onDemand.info().samplesPerLead) {
            std::abort();
        }
        const qint64 length = whole.info().samplesPerLead;
        for (int lead = 0; lead < EcgLeads::Count; ++lead) {
            if (whole.info().displays(lead)) {
                compareRange(whole, onDemand, lead, 0, 600);
                compareRange(whole, onDemand, lead, length - 600, 600);
                compareRange(whole, onDemand, lead, EcgBlockMaker::BlockSamples - 300, 600);
            }
        }
    }
    checkAnalysis(path, loaded.recording ? &loaded.recording->info() : nullptr);
    // The import's reader deletes a file below its minimum size: read it last.
    qint64 total = static_cast<qint64>(size);
    quint32 endPosition = 0;
    ReadFileHead(path, total, endPosition);
    QFile::remove(path);
    return 0;
}
