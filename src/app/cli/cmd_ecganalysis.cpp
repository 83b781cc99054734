// movira-cli ecg beats|trend|quality: the local analysis of a recording (beats, minute rates, lead quality).
#include "cli.h"
#include "commands.h"
#include "core/analysis/ecganalysisrun.h"
#include "core/common/programpaths.h"
#include "core/ecg/ecgleads.h"
#include "usages.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// A missing value becomes JSON null rather than a number.
QJsonValue optionalNumber(const std::optional<float>& value)
{
    return value ? QJsonValue(static_cast<double>(*value)) : QJsonValue(QJsonValue::Null);
}

// One decimal place; a missing value prints as a dash so the columns stay aligned.
QString optionalText(const std::optional<float>& value)
{
    return value ? QString::number(static_cast<double>(*value), 'f', 1) : QStringLiteral("-");
}

// Each beat gives its sample index, its RR interval in milliseconds and whether it is premature.
void printBeats(CliContext& context, const EcgAnalysisResult& result, bool json)
{
    if (json) {
        QJsonArray beats;
        for (const EcgBeat& beat : result.beats) {
            beats.append(QJsonObject{{QStringLiteral("sample"), static_cast<qint64>(beat.sample)},
                                     {QStringLiteral("rr_ms"), static_cast<double>(beat.rrMs)},
                                     {QStringLiteral("premature"), beat.premature}});
        }
        printJson(context, QJsonObject{{QStringLiteral("sampling_rate"), result.samplingRate},
                                       {QStringLiteral("beats"), beats}});
        return;
    }
    printRow(context, {QStringLiteral("sample"), QStringLiteral("seconds"), QStringLiteral("rr ms"),
                       QStringLiteral("premature")});
    for (const EcgBeat& beat : result.beats) {
        // Seconds come from the sample index over the sampling rate, to three decimals: sample
        // 1250 at 250 Hz prints 5.000.
        printRow(context, {QString::number(beat.sample),
                           QString::number(static_cast<double>(beat.sample) / result.samplingRate, 'f', 3),
                           QString::number(static_cast<double>(beat.rrMs), 'f', 1),
                           beat.premature ? QStringLiteral("premature") : QString()});
    }
}

// One entry per minute of the result: its start, its beat count and its rate, lowest and highest,
// each of which may be missing.
void printTrend(CliContext& context, const EcgAnalysisResult& result, bool json)
{
    if (json) {
        QJsonArray minutes;
        for (const EcgMinuteRate& minute : result.minutes) {
            // The rates go through optionalNumber, so a minute without them has nulls rather than
            // zeros.
            minutes.append(QJsonObject{{QStringLiteral("start"), minute.start},
                                       {QStringLiteral("beats"), minute.beats},
                                       {QStringLiteral("bpm"), optionalNumber(minute.bpm)},
                                       {QStringLiteral("min"), optionalNumber(minute.min)},
                                       {QStringLiteral("max"), optionalNumber(minute.max)}});
        }
        printJson(context, QJsonObject{{QStringLiteral("minutes"), minutes}});
        return;
    }
    printRow(context, {QStringLiteral("start s"), QStringLiteral("beats"), QStringLiteral("bpm"), QStringLiteral("min"),
                       QStringLiteral("max")});
    for (const EcgMinuteRate& minute : result.minutes) {
        printRow(context, {QString::number(minute.start), QString::number(minute.beats), optionalText(minute.bpm),
                           optionalText(minute.min), optionalText(minute.max)});
    }
}

// Per lead, the flat, noisy and good seconds, then the usable seconds out of the duration and the
// verdict word.
void printQuality(CliContext& context, const EcgAnalysisResult& result, bool json)
{
    const EcgQuality& quality = result.quality;
    // The verdict word is made once and used by both the JSON and the text output.
    const QString verdict = ecgQualityVerdictWord(quality.verdict);
    if (json) {
        QJsonArray leads;
        for (const EcgLeadQuality& lead : quality.leads) {
            leads.append(QJsonObject{{QStringLiteral("lead"), EcgLeads::name(lead.lead)},
                                     {QStringLiteral("flat_seconds"), lead.flatSeconds},
                                     {QStringLiteral("noisy_seconds"), lead.noisySeconds},
                                     {QStringLiteral("good_seconds"), lead.goodSeconds}});
        }
        printJson(context, QJsonObject{{QStringLiteral("leads"), leads},
                                       {QStringLiteral("usable_seconds"), quality.usableSeconds},
                                       {QStringLiteral("duration_seconds"), quality.durationSeconds},
                                       {QStringLiteral("verdict"), verdict}});
        return;
    }
    printRow(context,
             {QStringLiteral("lead"), QStringLiteral("flat s"), QStringLiteral("noisy s"), QStringLiteral("good s")});
    for (const EcgLeadQuality& lead : quality.leads) {
        printRow(context, {EcgLeads::name(lead.lead), QString::number(lead.flatSeconds),
                           QString::number(lead.noisySeconds), QString::number(lead.goodSeconds)});
    }
    // Example: 3000 usable seconds of 3600 prints usable, 3000 of 3600 s.
    printRow(context, {QStringLiteral("usable"),
                       QStringLiteral("%1 of %2 s").arg(quality.usableSeconds).arg(quality.durationSeconds)});
    printRow(context, {QStringLiteral("verdict"), verdict});
}

} // namespace

// Picks a printer and its usage text from the subcommand. For any other word it returns nullopt at
// once without touching the arguments; once a word matches, it always returns an exit code.
std::optional<int> runEcgAnalysis(CliContext& context, const QString& sub, QStringList args)
{
    using Print = void (*)(CliContext&, const EcgAnalysisResult&, bool);
    Print print = nullptr;
    QString usage;
    if (sub == QLatin1String("beats")) {
        print = printBeats;
        usage = CliUsage::EcgBeats;
    } else if (sub == QLatin1String("trend")) {
        print = printTrend;
        usage = CliUsage::EcgTrend;
    } else if (sub == QLatin1String("quality")) {
        print = printQuality;
        usage = CliUsage::EcgQuality;
    } else {
        return std::nullopt;
    }
    // The flag is taken only after the subcommand matched, so that a word not handled here is
    // passed on unchanged.
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (args.size() != 1) {
        return usageError(context, usage);
    }
    // Analysis goes through the program's analysis cache directory, so each subcommand reads the
    // same result for the same recording.
    const EcgAnalysisResult result = analyseRecording(args.at(0), ProgramPaths::instance().analysisCacheDir());
    // A non-empty error from the analysis ends the command with its text, and nothing is printed.
    if (!result.error.isEmpty()) {
        return operationFailed(context, result.error.text());
    }
    print(context, result, json);
    return CliExit::Ok;
}
