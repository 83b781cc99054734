/*
 * Keeps one analysis result per recording on disk in a checksummed binary file, keyed by the
 * recording's absolute path, size and modification time. store encodes the key and every field of
 * the result with a fixed-format QDataStream, appends a SHA-256 of those bytes and writes through
 * QSaveFile. load recomputes the key from the recording as it is now, and decode accepts the bytes
 * only when the checksum, magic, format version and all three key fields match and every count
 * fits the bytes left. fileFor derives the file name from a hash of the absolute path, so a given
 * path maps to one cache file in a folder.
 */
#include "ecganalysiscache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace EcgAnalysisCache {

namespace {

constexpr quint32 Magic = 0x4143564D; // "MVCA" in the file
// Raised whenever the layout below, the meaning of a field or the analysis that fills them (detector,
// quality thresholds) changes: older files are then analysed again instead of misread or trusted.
constexpr quint32 FormatVersion = 1;
constexpr int ChecksumBytes = 32; // SHA-256 of everything before it

// Identifies the recording as it was when analysed; a different size or modification time makes a
// stored result stale, and decode rejects it.
struct Key
{
    QString path;
    qint64 size = -1;
    qint64 modified = 0; // ms since 1970
};

// Only a regular file gets a key, so a missing path or a folder makes load and store give up
// before any cache file is opened or the folder created.
std::optional<Key> keyOf(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        return std::nullopt;
    }
    return Key{file.absoluteFilePath(), file.size(), file.lastModified().toMSecsSinceEpoch()};
}

// Both encode and decode pass their streams through this so that byte order, float width and
// stream version agree; floats take 4 bytes, which the record sizes checked in decode rely on.
QDataStream& prepared(QDataStream& stream)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    stream.setVersion(QDataStream::Qt_6_0);
    return stream;
}

// The flag byte and a float are written even when the value is absent (as 0), so every optional
// takes 5 bytes and a minute's record keeps a fixed length.
void writeOptional(QDataStream& out, const std::optional<float>& value)
{
    out << static_cast<quint8>(value ? 1 : 0) << value.value_or(0.0F);
}

// Both parts are read whatever the flag says, keeping the stream in step with writeOptional.
std::optional<float> readOptional(QDataStream& in)
{
    quint8 present = 0;
    float value = 0;
    in >> present >> value;
    return present != 0 ? std::optional<float>(value) : std::nullopt;
}

// Order: magic, version and key, then rate and samples analysed, three counted lists (beats,
// minutes, lead qualities), the usable-second bytes, the totals and the verdict; the checksum of
// all of that comes last.
QByteArray encode(const Key& key, const EcgAnalysisResult& result)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepared(out);
    out << Magic << FormatVersion << key.path.toUtf8() << key.size << key.modified;
    out << result.samplingRate << static_cast<qint64>(result.samplesAnalysed);
    out << static_cast<quint32>(result.beats.size());
    for (const EcgBeat& beat : result.beats) {
        out << static_cast<qint64>(beat.sample) << beat.rrMs << static_cast<quint8>(beat.premature ? 1 : 0);
    }
    out << static_cast<quint32>(result.minutes.size());
    for (const EcgMinuteRate& minute : result.minutes) {
        out << minute.start << minute.beats;
        writeOptional(out, minute.bpm);
        writeOptional(out, minute.min);
        writeOptional(out, minute.max);
    }
    const EcgQuality& quality = result.quality;
    out << static_cast<quint32>(quality.leads.size());
    for (const EcgLeadQuality& lead : quality.leads) {
        out << lead.lead << lead.flatSeconds << lead.noisySeconds << lead.goodSeconds;
    }
    // One byte per second, so the vector goes out as a single length-prefixed byte array rather
    // than element by element.
    out << QByteArray(reinterpret_cast<const char*>(quality.usableBySecond.data()),
                      static_cast<qsizetype>(quality.usableBySecond.size()));
    out << quality.usableSeconds << quality.durationSeconds << static_cast<quint8>(quality.verdict);
    // The hash covers the header and key as well as the result, so a change to any byte before it
    // fails decode's comparison.
    bytes.append(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    return bytes;
}

// Each count is checked against the bytes left before anything is sized by it.
bool fits(const QDataStream& in, const QByteArray& bytes, quint32 count, qint64 bytesEach)
{
    // The product is taken in 64 bits, so a corrupt count near 2^32 cannot wrap; it stops resize
    // from allocating for a count the file cannot hold, e.g. 1000 beats need 13000 bytes left.
    return qint64{count} * bytesEach <= bytes.size() - in.device()->pos();
}

std::optional<EcgAnalysisResult> decode(const QByteArray& file, const Key& key)
{
    // Shorter than a checksum: not a file encode produced.
    if (file.size() < ChecksumBytes) {
        return std::nullopt;
    }
    const QByteArray bytes = file.left(file.size() - ChecksumBytes);
    // Checked before any field is read, so a damaged or truncated file is rejected without
    // parsing.
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) != file.right(ChecksumBytes)) {
        return std::nullopt;
    }
    QDataStream in(bytes);
    prepared(in);
    quint32 magic = 0;
    quint32 version = 0;
    QByteArray path;
    qint64 size = 0;
    qint64 modified = 0;
    in >> magic >> version;
    // A file of another format version is rejected whole; the recording is then analysed again.
    if (magic != Magic || version != FormatVersion) {
        return std::nullopt;
    }
    in >> path >> size >> modified;
    // The file name is only a hash of the path, so the stored path is compared too, with size and
    // time: an edited recording, or another path mapping to the same name, gets no result.
    if (QString::fromUtf8(path) != key.path || size != key.size || modified != key.modified) {
        return std::nullopt;
    }
    EcgAnalysisResult result;
    qint64 analysed = 0;
    quint32 count = 0;
    in >> result.samplingRate >> analysed >> count;
    result.samplesAnalysed = analysed;
    // 13 bytes per beat: 8 for the sample, 4 for the single-precision interval, 1 for the
    // premature flag.
    if (!fits(in, bytes, count, 13)) {
        return std::nullopt;
    }
    result.beats.resize(count);
    for (EcgBeat& beat : result.beats) {
        qint64 sample = 0;
        quint8 premature = 0;
        in >> sample >> beat.rrMs >> premature;
        beat.sample = sample;
        beat.premature = premature != 0;
    }
    in >> count;
    // 23 bytes per minute: 4 for the start, 4 for the beat count and three optionals of 5 bytes.
    if (!fits(in, bytes, count, 23)) {
        return std::nullopt;
    }
    result.minutes.resize(count);
    for (EcgMinuteRate& minute : result.minutes) {
        in >> minute.start >> minute.beats;
        minute.bpm = readOptional(in);
        minute.min = readOptional(in);
        minute.max = readOptional(in);
    }
    in >> count;
    // 16 bytes per lead: four 32-bit integers.
    if (!fits(in, bytes, count, 16)) {
        return std::nullopt;
    }
    EcgQuality& quality = result.quality;
    quality.leads.resize(count);
    for (EcgLeadQuality& lead : quality.leads) {
        in >> lead.lead >> lead.flatSeconds >> lead.noisySeconds >> lead.goodSeconds;
    }
    QByteArray usable;
    quint8 verdict = 0;
    in >> usable >> quality.usableSeconds >> quality.durationSeconds >> verdict;
    // The stream must have read without error and used every byte, and the verdict must not lie
    // past Poor, the last enumerator; trailing bytes or an unknown verdict reject the file.
    if (in.status() != QDataStream::Ok || !in.atEnd() || verdict > static_cast<quint8>(EcgQualityVerdict::Poor)) {
        return std::nullopt;
    }
    quality.usableBySecond.assign(usable.begin(), usable.end());
    quality.verdict = static_cast<EcgQualityVerdict>(verdict);
    // store keeps only complete results without an error, so a loaded result is marked complete
    // and its error stays empty.
    result.complete = true;
    return result;
}

} // namespace

// The first 40 hex digits of the SHA-256 of the absolute path name the file; the path is made
// absolute here as in keyOf, so relative and absolute spellings of one recording share a file.
QString fileFor(const QString& folder, const QString& path)
{
    const QByteArray name =
        QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder).filePath(QString::fromLatin1(name.left(40)) + QStringLiteral(".analysis"));
}

std::optional<EcgAnalysisResult> load(const QString& folder, const QString& path)
{
    // An empty folder means caching is off.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<Key> key = keyOf(path);
    if (!key) {
        return std::nullopt;
    }
    QFile file(fileFor(folder, path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A cache file that is missing or cannot be opened is simply no result.
    return decode(file.readAll(), *key);
}

bool store(const QString& folder, const QString& path, const EcgAnalysisResult& result)
{
    if (folder.isEmpty()) {
        return false;
    }
    const std::optional<Key> key = keyOf(path);
    // Partial results and failures are not stored, so only a finished analysis can be answered
    // from the cache; the folder is created when needed.
    if (!key || !result.complete || !result.error.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an
    // interrupted write leaves the previous file in place.
    QSaveFile file(fileFor(folder, path));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = encode(*key, result);
    // A short write returns false before commit, leaving the target untouched; commit's own result
    // covers the rename.
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace EcgAnalysisCache
