// movira-recorder-sim: makes a folder look like a recorder's root folder, with "ecg_config.dat" and
// recording files of a chosen lead mode, flags, rate, duration and start time, optionally split into
// segments named like the recorder names them (14 digits of the start time, one letter, ".rcd").

#include "syntheticecg.h"

#include "core/recorder/recorderidentity.h"
#include "core/recording/datahead.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstring>

namespace {

// Values parsed from the command line; the defaults match the parser's defaults.
struct Options
{
    QString folder;
    QByteArray number;
    QByteArray second;
    bool identity = true;
    int leadMode = 12;
    QByteArray flags;
    bool flagBytes = false;
    int rate = 500;
    qint64 duration = 60;
    qint64 start = 0;
    int segments = 1;
    QString suffix;
};

// A zero-filled config image; each text is cut to its field size minus one, so every field keeps
// at least one trailing zero byte.
QByteArray identityFile(const Options& options)
{
    QByteArray bytes(RecorderIdentity::ConfigSize, '\0');
    std::memcpy(bytes.data() + RecorderIdentity::NumberOffset, options.number.constData(),
                static_cast<size_t>(qMin<qsizetype>(options.number.size(), RecorderIdentity::NumberSize - 1)));
    std::memcpy(bytes.data() + RecorderIdentity::SecondOffset, options.second.constData(),
                static_cast<size_t>(qMin<qsizetype>(options.second.size(), RecorderIdentity::SecondSize - 1)));
    return bytes;
}

// True only when every byte was written.
bool writeAll(QFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

// One segment: header with its own start time and end time, then its frames.
bool writeSegment(const Options& options, const SyntheticEcg& ecg, qint64 firstFrame, qint64 frames,
                  const std::array<bool, 12>& stored, QTextStream& err)
{
    // Whole seconds into the recording: at rate 500, firstFrame 15000 starts 30 s after
    // options.start.
    const qint64 start = options.start + firstFrame / options.rate;
    // The name uses the local time of the segment start, then the one-character suffix.
    const QString name = QDateTime::fromSecsSinceEpoch(start).toString(QStringLiteral("yyyyMMddHHmmss"))
                         + options.suffix + QStringLiteral(".rcd");
    DATA_HEAD head;
    head.setGainFactor(10000);
    head.setHeaderText("MOVIRA RECORDER SIMULATOR");
    head.setStartTime(static_cast<qint32>(start));
    // The end time uses integer seconds; main gives every segment a whole number of seconds except
    // possibly the last.
    head.setEndTime(static_cast<qint32>(start + frames / options.rate));
    head.setSamplingRate(options.rate);
    head.setLeadMode(options.leadMode);
    for (int lead = 0; lead < DATA_HEAD::LeadCount; ++lead) {
        // Reads one flag character per lead; main has already checked that flags has 12
        // characters.
        const char c = options.flags.at(lead);
        // With --flag-bytes, '1' becomes byte 1 and '0' byte 0; otherwise the character code
        // itself is stored.
        head.setLeadFlagByte(lead, options.flagBytes ? static_cast<quint8>(c - '0') : static_cast<quint8>(c));
    }
    QFile file(QDir(options.folder).filePath(name));
    // Truncate replaces any earlier file of the same name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeAll(file, head.toBytes())) {
        err << "cannot write " << file.fileName() << '\n';
        return false;
    }
    // Frames go out in 10-second blocks (5000 frames at 500 Hz), so the last block may be shorter.
    const qint64 block = options.rate * 10LL;
    for (qint64 f = 0; f < frames; f += block) {
        if (!writeAll(file, ecg.frames(firstFrame + f, qMin(block, frames - f), stored))) {
            err << "cannot write " << file.fileName() << '\n';
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a simulated recorder's files into a folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("root folder of the simulated recorder"));
    const QCommandLineOption number(QStringLiteral("number"), QStringLiteral("recorder number"), QStringLiteral("text"),
                                    QStringLiteral("QTR-205A0012345"));
    const QCommandLineOption second(QStringLiteral("second"), QStringLiteral("second identification text"),
                                    QStringLiteral("text"), QStringLiteral("HW2.1 FW3.4"));
    const QCommandLineOption noIdentity(QStringLiteral("no-identity"), QStringLiteral("write no ecg_config.dat"));
    const QCommandLineOption leadMode(QStringLiteral("lead-mode"), QStringLiteral("1, 7, 9 or 12"), QStringLiteral("n"),
                                      QStringLiteral("12"));
    const QCommandLineOption flags(QStringLiteral("flags"), QStringLiteral("12 lead flags, e.g. 110000111111"),
                                   QStringLiteral("flags"), QStringLiteral("110000111111"));
    const QCommandLineOption flagBytes(QStringLiteral("flag-bytes"), QStringLiteral("write flags as bytes 0/1"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("samples per second"), QStringLiteral("hz"),
                                  QStringLiteral("500"));
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("seconds in total"),
                                      QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("start time, yyyy-MM-dd HH:mm:ss local"),
                                   QStringLiteral("time"));
    const QCommandLineOption segments(QStringLiteral("segments"), QStringLiteral("number of files"),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption suffix(QStringLiteral("suffix"), QStringLiteral("one character after the time"),
                                    QStringLiteral("c"), QStringLiteral("R"));
    parser.addOptions(
        {number, second, noIdentity, leadMode, flags, flagBytes, rate, duration, start, segments, suffix});
    // Handles --help itself and exits on unknown options.
    parser.process(app);

    QTextStream err(stderr);
    Options options;
    // Exactly one folder is required; a usage error exits with 2, while file errors exit with 1.
    if (parser.positionalArguments().size() != 1) {
        err << parser.helpText();
        return 2;
    }
    options.folder = parser.positionalArguments().constFirst();
    options.number = parser.value(number).toUtf8();
    options.second = parser.value(second).toUtf8();
    options.identity = !parser.isSet(noIdentity);
    // A value that is not a number gives 0; the lead mode is not checked below.
    options.leadMode = parser.value(leadMode).toInt();
    options.flags = parser.value(flags).toLatin1();
    options.flagBytes = parser.isSet(flagBytes);
    options.rate = parser.value(rate).toInt();
    options.duration = parser.value(duration).toLongLong();
    options.segments = parser.value(segments).toInt();
    options.suffix = parser.value(suffix);
    // Without --start, the recording ends at the current time.
    const QDateTime when = parser.isSet(start)
                               ? QDateTime::fromString(parser.value(start), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                               : QDateTime::currentDateTime().addSecs(-options.duration);
    options.start = when.toSecsSinceEpoch();
    // Checks the values before anything is written, so a bad option leaves the folder untouched.
    if (options.flags.size() != 12 || options.rate <= 0 || options.duration <= 0 || options.segments < 1
        || options.suffix.size() != 1 || !when.isValid()) {
        err << "invalid option value\n" << parser.helpText();
        return 2;
    }

    if (!QDir().mkpath(options.folder)) {
        err << "cannot create " << options.folder << '\n';
        return 1;
    }
    if (options.identity) {
        QFile file(QDir(options.folder).filePath(RecorderIdentity::configFileName()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeAll(file, identityFile(options))) {
            err << "cannot write " << file.fileName() << '\n';
            return 1;
        }
    }
    std::array<bool, 12> stored{};
    for (int lead = 0; lead < 12; ++lead) {
        // Any character other than '0' marks the lead as stored, in both flag forms.
        stored[static_cast<size_t>(lead)] = options.flags.at(lead) != '0';
    }
    const SyntheticEcg ecg(options.rate, 72);
    const qint64 totalFrames = options.duration * options.rate;
    // Whole seconds per segment, so that every segment's name carries its own start time.
    const qint64 segmentSeconds = (options.duration + options.segments - 1) / options.segments;
    for (qint64 first = 0; first < totalFrames; first += segmentSeconds * options.rate) {
        // Stops at the first segment that fails; segments already written stay on disk.
        if (!writeSegment(options, ecg, first, qMin(segmentSeconds * options.rate, totalFrames - first), stored, err)) {
            return 1;
        }
    }
    return 0;
}
