/*
 * Builds a report's figures as a JSON object with short keys. plausible() derives every figure
 * from the SHA-256 of the data id, so the same id always gives the same numbers. measured() starts
 * from those figures and replaces the beat count, the average, fastest and slowest rates with
 * their times, and the long pauses with values from QRS detection on one lead. With fewer than two
 * detected beats, measured() returns plausible()'s figures unchanged.
 */
#include "reportfigures.h"

#include "core/ecg/ecgsamples.h"
#include "qrsdetector.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <numeric>
#include <vector>

namespace ReportFigures {

namespace {

// Heart rates of the report (maximum, minimum) are averages over this many beat intervals, so that
// one early or missed beat does not make the extreme.
constexpr std::size_t kRateBeats = 8;
// An interval longer than this is a long pause.
constexpr double kLongPauseSeconds = 2.0;

// The samples of lead II, or I, or the first lead there is.
std::vector<qint16> analysedLead(const EcgSamples& samples)
{
    const EcgRecordingInfo& info = samples.info();
    std::vector<int> order{EcgLeads::II, EcgLeads::I};
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        order.push_back(lead);
    }
    for (const int lead : order) {
        if (info.displays(lead)) {
            // A negative samplesPerLead gives an empty vector rather than a huge one.
            std::vector<qint16> out(static_cast<std::size_t>(std::max(info.samplesPerLead, 0)));
            samples.copySamples(lead, 0, info.samplesPerLead, out.data());
            return out;
        }
    }
    // With no displayed lead, the empty vector makes measured() pass nullptr, and detect returns
    // no beats.
    return {};
}

// Local time of day of a sample, truncated to whole seconds: sample 1250 at 250 Hz is start + 5 s.
QString clockAt(const EcgRecordingInfo& recording, qint64 sample)
{
    return QDateTime::fromSecsSinceEpoch(recording.startTime + sample / recording.samplingRate)
        .toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QJsonObject plausible(const QString& dataId, int durationSeconds)
{
    const QByteArray seed = QCryptographicHash::hash(dataId.toUtf8(), QCryptographicHash::Sha256);
    // A seed byte modulo span, from 0 to span − 1; a byte of 205 with span 20 gives 5. Indices 0
    // to 10 of the 32 hash bytes are used.
    const auto vary = [&seed](int index, int span) { return static_cast<unsigned char>(seed.at(index)) % span; };
    const int average = 62 + vary(0, 20);
    // qint64 keeps the product from overflowing: 24 h at 70 per minute gives 86400 × 70 / 60 =
    // 100800 beats.
    const int beats = static_cast<int>(qint64(durationSeconds) * average / 60);
    const int ventricular = vary(1, 40);
    const int supraventricular = vary(2, 60);
    // The subtypes are split from each total. For ventricular 33: vpb 33 − 8 = 25, vb 4, vt 4, vc
    // 8 − 8 = 0.
    return QJsonObject{
        {QStringLiteral("hbc"), beats},
        {QStringLiteral("hra"), average},
        {QStringLiteral("hrm"), average + 40 + vary(3, 30)},
        {QStringLiteral("hrmt"), QStringLiteral("10:15:32")},
        {QStringLiteral("hrmi"), average - 18 - vary(4, 10)},
        {QStringLiteral("hrmit"), QStringLiteral("03:42:07")},
        {QStringLiteral("lpc"), vary(5, 3)},
        {QStringLiteral("lpt"), QJsonValue()},
        {QStringLiteral("hrv"), ventricular},
        {QStringLiteral("vpb"), ventricular - ventricular / 4},
        {QStringLiteral("vb"), ventricular / 8},
        {QStringLiteral("vt"), ventricular / 8},
        {QStringLiteral("vtc"), 0},
        {QStringLiteral("vc"),
         ventricular / 4 - 2 * (ventricular / 8) > 0 ? ventricular / 4 - 2 * (ventricular / 8) : 0},
        {QStringLiteral("hrsv"), supraventricular},
        {QStringLiteral("svpb"), supraventricular - supraventricular / 5},
        {QStringLiteral("svb"), supraventricular / 10},
        {QStringLiteral("svt"), supraventricular / 10},
        {QStringLiteral("svtc"), 0},
        {QStringLiteral("svc"), supraventricular / 5 - 2 * (supraventricular / 10)},
        {QStringLiteral("sd"), 11000 + vary(6, 5000)},
        {QStringLiteral("sad"), 9800 + vary(7, 4000)},
        {QStringLiteral("sdi"), 4500 + vary(8, 2000)},
        {QStringLiteral("rms"), 2800 + vary(9, 2000)},
        {QStringLiteral("p50"), 600 + vary(10, 900)},
        {QStringLiteral("hf"), 0},
        {QStringLiteral("lf"), 0},
        {QStringLiteral("vlf"), 0},
        {QStringLiteral("ea"), QStringLiteral("窦性心律，偶发室性早搏，偶发房性早搏。")},
        {QStringLiteral("hg"), QStringLiteral("注意休息，定期复查。")},
        {QStringLiteral("si"), QJsonValue()},
        {QStringLiteral("eulc"), QStringLiteral("E1001")},
    };
}

QJsonObject measured(const QString& dataId, const EcgSamples& samples)
{
    const EcgRecordingInfo& recording = samples.info();
    // The duration in seconds only feeds the plausible beat count, which is replaced when at least
    // two beats are found.
    QJsonObject figures = plausible(dataId, recording.duration);
    const std::vector<qint16> lead = analysedLead(samples);
    const std::vector<qint64> beats = QrsDetector::detect(lead.empty() ? nullptr : lead.data(),
                                                          static_cast<qint64>(lead.size()), recording.samplingRate);
    if (beats.size() < 2) {
        return figures;
    }
    std::vector<qint64> intervals(beats.size() - 1);
    for (std::size_t i = 0; i + 1 < beats.size(); ++i) {
        intervals[i] = beats[i + 1] - beats[i];
    }
    // Samples per minute, so dividing by an interval in samples gives beats per minute: 250 Hz and
    // 200 samples give 15000 / 200 = 75.
    const double rate = recording.samplingRate * 60.0;
    const qint64 total = std::accumulate(intervals.begin(), intervals.end(), qint64(0));
    // Windows of eight intervals, or of all intervals when there are fewer, so the loop below runs
    // at least once.
    const std::size_t span = std::min(kRateBeats, intervals.size());
    double fastest = 0;
    double slowest = 0;
    std::size_t fastestAt = 0;
    std::size_t slowestAt = 0;
    // Each window's rate is span × rate / (sum of its intervals). A strict comparison keeps the
    // earlier window on a tie, and the window's first beat gives the time.
    for (std::size_t first = 0; first + span <= intervals.size(); ++first) {
        const auto begin = intervals.begin() + static_cast<std::ptrdiff_t>(first);
        const double mean =
            rate * static_cast<double>(span)
            / static_cast<double>(std::accumulate(begin, begin + static_cast<std::ptrdiff_t>(span), qint64(0)));
        if (first == 0 || mean > fastest) {
            fastest = mean;
            fastestAt = first;
        }
        if (first == 0 || mean < slowest) {
            slowest = mean;
            slowestAt = first;
        }
    }
    int pauses = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        // More than two seconds: 500 samples at 250 Hz.
        if (intervals[i] > kLongPauseSeconds * recording.samplingRate) {
            ++pauses;
        }
        // On equal intervals the earliest stays the longest.
        if (intervals[i] > intervals[longest]) {
            longest = i;
        }
    }
    // The beat count counts complexes, one more than the intervals.
    figures.insert(QStringLiteral("hbc"), static_cast<int>(beats.size()));
    // Overall intervals per time: 3 intervals totalling 600 samples at 250 Hz give 3 × 15000 / 600
    // = 75.
    figures.insert(QStringLiteral("hra"),
                   qRound(rate * static_cast<double>(intervals.size()) / static_cast<double>(total)));
    figures.insert(QStringLiteral("hrm"), qRound(fastest));
    figures.insert(QStringLiteral("hrmt"), clockAt(recording, beats[fastestAt]));
    figures.insert(QStringLiteral("hrmi"), qRound(slowest));
    figures.insert(QStringLiteral("hrmit"), clockAt(recording, beats[slowestAt]));
    figures.insert(QStringLiteral("lpc"), pauses);
    // The time of the longest interval's first beat, or null when no interval is a long pause.
    figures.insert(QStringLiteral("lpt"), pauses > 0 ? QJsonValue(clockAt(recording, beats[longest])) : QJsonValue());
    return figures;
}

} // namespace ReportFigures
