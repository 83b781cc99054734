#include "core/quality/recordingqualitytable.h"

#include "core/db/dbconnection.h"
#include "core/db/dbtransaction.h"

#include <QFileInfo>

#include <array>

namespace RecordingQualityTable {

namespace {

const QString kTable = QStringLiteral("RECORDINGQUALITY");

// Made by the first summary stored, not when the database opens: opening leaves an installed file as
// it was. A table of its own, so that older versions of the program, which know only the catalogue's
// two, open the file as before.
const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS RECORDINGQUALITY (c_filename text NOT NULL, c_prono text NOT NULL, "
    "i_userid integer NOT NULL, c_filepath text NOT NULL, i_size integer NOT NULL, i_mtime integer NOT NULL, "
    "c_verdict text, i_usableseconds integer NOT NULL, i_durationseconds integer NOT NULL, i_beats integer NOT NULL, "
    "i_meanrate integer, c_error text, t_analysed text NOT NULL, PRIMARY KEY (c_filename, c_prono, i_userid))");

constexpr std::array kVerdicts{EcgQualityVerdict::Good, EcgQualityVerdict::Fair, EcgQualityVerdict::Poor};

std::optional<EcgQualityVerdict> verdictOfWord(const QString& word)
{
    for (const EcgQualityVerdict verdict : kVerdicts) {
        if (word == ecgQualityVerdictWord(verdict)) {
            return verdict;
        }
    }
    return std::nullopt;
}

// The kind of an error and its detail as the column c_error keeps them ("header-invalid:sampling rate 7"):
// the sentence is worded when it is shown, in the language of the day. Empty without an error.
QString storedError(const EcgAnalysisError& error)
{
    if (error.isEmpty()) {
        return QString();
    }
    const QString word = EcgAnalysisError::word(error.kind);
    return error.detail.isEmpty() ? word : word + QLatin1Char(':') + error.detail;
}

std::optional<EcgAnalysisError> errorOfStored(const QString& stored, const QString& path)
{
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    const std::optional<EcgAnalysisError::Kind> kind = EcgAnalysisError::kindOfWord(stored.left(colon));
    if (!kind) {
        return std::nullopt;
    }
    return EcgAnalysisError{*kind, path, colon < 0 ? QString() : stored.mid(colon + 1)};
}

// The catalogue's identity of the recording as the parameters 1 to 3.
void bindRecording(DbStatement& statement, const RecordingKey& key)
{
    statement.bind(1, key.fileName);
    statement.bind(2, key.deviceNumber);
    statement.bind(3, key.userNumber);
}

} // namespace

std::optional<FileStamp> stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return std::nullopt;
    }
    return FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void store(DbConnection& db, const RecordingKey& key, const FileStamp& stamp, const RecordingQuality& quality)
{
    DbTransaction transaction(db);
    db.execDML(kCreate);
    DbStatement statement = db.compileStatement(QStringLiteral(
        "INSERT OR REPLACE INTO RECORDINGQUALITY (c_filename, c_prono, i_userid, c_filepath, i_size, i_mtime, "
        "c_verdict, i_usableseconds, i_durationseconds, i_beats, i_meanrate, c_error, t_analysed) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, datetime(?, 'unixepoch', 'localtime'))"));
    bindRecording(statement, key);
    statement.bind(4, key.path);
    statement.bindInt64(5, stamp.size);
    statement.bindInt64(6, stamp.modifiedMs);
    if (quality.verdict) {
        statement.bind(7, ecgQualityVerdictWord(*quality.verdict));
    } else {
        statement.bindNull(7);
    }
    statement.bind(8, quality.usableSeconds);
    statement.bind(9, quality.durationSeconds);
    statement.bind(10, quality.beatCount);
    if (quality.meanHeartRate) {
        statement.bind(11, *quality.meanHeartRate);
    } else {
        statement.bindNull(11);
    }
    statement.bind(12, storedError(quality.error));
    statement.bindInt64(13, quality.analysedAt);
    statement.execDML();
    transaction.commit();
}

std::optional<RecordingQuality> read(DbConnection& db, const RecordingKey& key)
{
    const std::optional<FileStamp> now = stampOf(key.path);
    if (!now || !db.tableExists(kTable)) {
        return std::nullopt;
    }
    DbStatement statement = db.compileStatement(QStringLiteral(
        "SELECT c_filepath, i_size, i_mtime, c_verdict, i_usableseconds, i_durationseconds, i_beats, i_meanrate, "
        "c_error, strftime('%s', t_analysed, 'utc') FROM RECORDINGQUALITY WHERE c_filename=? AND c_prono=? AND "
        "i_userid=?"));
    bindRecording(statement, key);
    const DbQuery query = statement.execQuery();
    if (query.eof()) {
        return std::nullopt;
    }
    const FileStamp stored{query.getInt64Field(1, -1), query.getInt64Field(2, -1)};
    if (query.getStringField(0) != key.path || stored != *now) {
        return std::nullopt;
    }
    RecordingQuality quality;
    const QString word = query.getStringField(3);
    if (const QString storedText = query.getStringField(8); !storedText.isEmpty()) {
        std::optional<EcgAnalysisError> error = errorOfStored(storedText, key.path);
        // A sentence of an earlier version or a kind of a newer one: analysed again, so that the reason
        // is told in the words of this one.
        if (!error) {
            return std::nullopt;
        }
        quality.error = std::move(*error);
    }
    if (!query.fieldIsNull(3)) {
        quality.verdict = verdictOfWord(word);
        // A word this version does not know comes from a newer one: analysed again here.
        if (!quality.verdict) {
            return std::nullopt;
        }
    } else if (quality.error.isEmpty()) {
        return std::nullopt;
    }
    quality.usableSeconds = query.getIntField(4);
    quality.durationSeconds = query.getIntField(5);
    quality.beatCount = query.getIntField(6);
    if (!query.fieldIsNull(7)) {
        quality.meanHeartRate = query.getIntField(7);
    }
    quality.analysedAt = query.getInt64Field(9);
    return quality;
}

} // namespace RecordingQualityTable
