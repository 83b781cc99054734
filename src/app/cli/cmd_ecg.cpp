// movira-cli ecg: render a recording as the ECG view shows it, print its summary, dump a lead.
#include "cli.h"
#include "commands.h"
#include "core/common/durationtext.h"
#include "core/ecg/ecgsamplesource.h"
#include "render/ecg/waveview.h"
#include "render/ecg/zoomsteps.h"
#include "usages.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The word for days in the corner text and durations (string 3016).
const QString DayWord = QStringLiteral("天");

// A missing option gives the fallback, which is not checked. Text that is not a whole number, or
// that is negative, gives nullopt, which callers treat as a usage error.
std::optional<qint64> number(const std::optional<QString>& text, qint64 fallback)
{
    if (!text) {
        return fallback;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

// "WxH" within what a screen or a printed page can have: each side 1..7680 pixels and at most the
// pixels of an 8K screen (7680 x 4320; an A4 page at 300 dpi is 2480 x 3508). The grid, the waveform
// image and the picture are each this large, so the bound is also what the export may allocate.
std::optional<QSize> pictureSize(const QString& text)
{
    constexpr int MaxSide = 7680;
    constexpr qint64 MaxPixels = qint64{7680} * 4320;
    // At most five digits a side, so toInt cannot overflow before the range checks.
    const QRegularExpressionMatch dims = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(text);
    if (!dims.hasMatch()) {
        return std::nullopt;
    }
    const QSize size(dims.captured(1).toInt(), dims.captured(2).toInt());
    // Example: 7680x4320 passes, but 7680x7680 is 58,982,400 pixels, above the 33,177,600 cap.
    // 0x600 is empty and is refused.
    if (size.isEmpty() || size.width() > MaxSide || size.height() > MaxSide
        || qint64{size.width()} * size.height() > MaxPixels) {
        return std::nullopt;
    }
    return size;
}

int png(CliContext& context, QStringList args)
{
    const std::optional<QString> at = takeOption(args, QStringLiteral("--at"));
    const std::optional<QString> zoom = takeOption(args, QStringLiteral("--zoom"));
    // Without --size the picture is 1000x600.
    const QString size = takeOption(args, QStringLiteral("--size")).value_or(QStringLiteral("1000x600"));
    const std::optional<qint64> seconds = number(at, 0);
    const std::optional<qint64> step = number(zoom, ZoomSteps::Default);
    const std::optional<QSize> client = pictureSize(size);
    // Two positional arguments remain: the recording and the output PNG path.
    if (args.size() != 2 || !seconds || !step || !ZoomSteps::valid(static_cast<int>(*step)) || !client) {
        return usageError(context, CliUsage::EcgPng);
    }
    const EcgSampleSource::Opened opened = EcgSampleSource::open(args.at(0));
    if (!opened.source) {
        return operationFailed(context, opened.error);
    }
    // The view gets its day word, data, reset, layout for the picture size and zoom step, all
    // before redrawAt places it.
    WaveView view;
    view.setDayWord(DayWord);
    view.setData(opened.source.get());
    view.reset();
    view.relayout(*client);
    view.setZoomStep(static_cast<int>(*step));
    // As far as the horizontal scroll bar reaches: the end of the recording. Compared in seconds first,
    // so that a large --at cannot overflow the sample count.
    const qint64 samplesPerLead = opened.source->info().samplesPerLead;
    const qint64 rate = opened.source->info().samplingRate;
    // Example at 250 Hz with 90000 samples per lead (360 s): --at 400 exceeds 360 and gives 90000,
    // --at 100 gives 25000, and the default 0 starts at the beginning.
    const qint64 position =
        *seconds > samplesPerLead / rate ? samplesPerLead : std::min(*seconds * rate, samplesPerLead);
    view.redrawAt(static_cast<int>(position));

    // The image is exactly the size the view was laid out for, so the paint fills it.
    QImage image(*client, QImage::Format_RGB32);
    QPainter painter(&image);
    view.paint(painter);
    painter.end();
    if (!image.save(args.at(1), "PNG")) {
        return operationFailed(context, QStringLiteral("cannot write %1").arg(args.at(1)));
    }
    return CliExit::Ok;
}

// Walks the lead indices in order and keeps only those the recording displays, so the names follow
// index order.
QStringList leadNames(const EcgRecordingInfo& recording)
{
    QStringList names;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (recording.displays(lead)) {
            names << EcgLeads::name(lead);
        }
    }
    return names;
}

int info(CliContext& context, QStringList args)
{
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (args.size() != 1) {
        return usageError(context, CliUsage::EcgInfo);
    }
    const EcgSampleSource::Opened opened = EcgSampleSource::open(args.at(0));
    if (!opened.source) {
        return operationFailed(context, opened.error);
    }
    const EcgRecordingInfo& recording = opened.source->info();
    // The start time is shown as local time in the same text format the other commands accept.
    const QString start =
        QDateTime::fromSecsSinceEpoch(recording.startTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString duration = DurationText::withDays(recording.duration, DayWord);
    if (json) {
        printJson(context, QJsonObject{
                               {QStringLiteral("fileName"), recording.fileName},
                               {QStringLiteral("leadCount"), recording.displayedLeadCount},
                               {QStringLiteral("startTime"), start},
                               {QStringLiteral("startTimeSeconds"), recording.startTime},
                               {QStringLiteral("duration"), duration},
                               {QStringLiteral("durationSeconds"), recording.duration},
                               {QStringLiteral("leads"), QJsonArray::fromStringList(leadNames(recording))},
                               {QStringLiteral("samplingRate"), recording.samplingRate},
                               {QStringLiteral("gainFactor"), recording.gainFactor},
                               {QStringLiteral("samplesPerLead"), recording.samplesPerLead},
                           });
        return CliExit::Ok;
    }
    printRow(context, {QStringLiteral("file"), recording.fileName});
    printRow(context, {QStringLiteral("leads"), QString::number(recording.displayedLeadCount)});
    printRow(context, {QStringLiteral("start"), start});
    printRow(context, {QStringLiteral("duration"), duration});
    printRow(context, {QStringLiteral("lead names"), leadNames(recording).join(QLatin1Char(' '))});
    printRow(context, {QStringLiteral("sampling rate"), QString::number(recording.samplingRate)});
    printRow(context, {QStringLiteral("gain factor"), QString::number(recording.gainFactor)});
    printRow(context, {QStringLiteral("samples per lead"), QString::number(recording.samplesPerLead)});
    return CliExit::Ok;
}

int samples(CliContext& context, QStringList args)
{
    // --raw opens the recording without the baseline filter, and otherwise the baseline filter is
    // applied.
    const bool raw = takeFlag(args, QStringLiteral("--raw"));
    const std::optional<QString> leadName = takeOption(args, QStringLiteral("--lead"));
    const std::optional<qint64> from = number(takeOption(args, QStringLiteral("--from")), 0);
    // The fallback -1 means no count was given and all samples to the end are printed; a user
    // cannot pass -1 because negative numbers are refused.
    const std::optional<qint64> count = number(takeOption(args, QStringLiteral("--count")), -1);
    // A missing --lead or an unknown lead name gives -1 and a usage error.
    const int lead = leadName ? EcgLeads::indexOf(*leadName) : -1;
    if (args.size() != 1 || lead < 0 || !from || !count) {
        return usageError(context, CliUsage::EcgSamples);
    }
    const EcgSampleSource::Opened opened =
        EcgSampleSource::open(args.at(0), raw ? EcgLoader::Filter::None : EcgLoader::Filter::Baseline);
    if (!opened.source) {
        return operationFailed(context, opened.error);
    }
    const EcgSampleSource& source = *opened.source;
    // A lead can be known by name yet not shown for this recording; that is a failure, not a usage
    // error.
    if (!source.info().displays(lead)) {
        return operationFailed(context, QStringLiteral("lead %1 is not displayed for this recording").arg(*leadName));
    }
    const qint64 total = source.info().samplesPerLead;
    // A start past the end is clamped to the total, so the loop prints nothing.
    const qint64 first = std::min(*from, total);
    // Example: 1000 samples, --from 900 --count 500 gives a last of 1000; with no --count it also
    // runs to 1000.
    const qint64 last = *count < 0 ? total : std::min(total, first + *count);
    // A block at a time, so that a lead of any length prints in the same memory.
    std::vector<qint16> part(static_cast<std::size_t>(EcgBlockMaker::BlockSamples));
    for (qint64 at = first; at < last; at += EcgBlockMaker::BlockSamples) {
        // Each pass copies at most one block; the last pass copies only the remainder.
        const qint64 n = std::min(last - at, EcgBlockMaker::BlockSamples);
        source.copySamples(lead, at, n, part.data());
        for (qint64 i = 0; i < n; ++i) {
            context.out << part[static_cast<std::size_t>(i)] << '\n';
        }
    }
    // Flushes so that all the samples are written before the exit code is returned.
    context.out.flush();
    return CliExit::Ok;
}

} // namespace

// The first argument picks the subcommand and the rest goes to it; with no arguments the empty
// word matches nothing and ends in the usage error.
int runEcg(CliContext& context, QStringList args)
{
    const QString sub = args.isEmpty() ? QString() : args.takeFirst();
    if (sub == QLatin1String("png")) {
        return png(context, args);
    }
    if (sub == QLatin1String("info")) {
        return info(context, args);
    }
    if (sub == QLatin1String("samples")) {
        return samples(context, args);
    }
    // The analysis subcommands return nullopt for a word they do not own, so only a word unknown
    // to both parts reaches the general usage error.
    if (const std::optional<int> analysed = runEcgAnalysis(context, sub, args)) {
        return *analysed;
    }
    return usageError(context, CliUsage::Ecg);
}
