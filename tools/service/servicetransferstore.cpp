/*
 * Gives the transfer endpoint access to the service's records through its own SQLite connection to
 * service.db. Its connection threads call it, so m_mutex guards every use of that connection and
 * is held only around queries. When an upload completes, the file's path is recorded, and the
 * recording is read and painted outside the lock. Figures and a strip file are made, and then a
 * report row is added. A download goes to the uploaded file if there is one, and otherwise to a
 * demo recording. The demo recording is written on the first request under m_demoMutex, so
 * database calls go on while it is being written.
 */
#include "servicetransferstore.h"

#include "core/ecg/ecgrecording.h"
#include "core/ecg/ecgsamplesource.h"
#include "demorecordings.h"
#include "reportfigures.h"
#include "reportstrips.h"
#include "stripfile.h"
#include "syntheticecg.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// The made-up rhythm behind the strips of a file that is not a readable recording.
constexpr int kSyntheticSeconds = 30;
// 30 s at 72 beats per minute gives 36 beats, three 10-s strip bands and one strip page.
constexpr int kSyntheticRate = 72;

} // namespace

bool ServiceTransferStore::open(const QString& databasePath, const QString& stripFolder, const QString& demoFolder)
{
    // The folders are set under the lock because other calls read them from other threads.
    const QMutexLocker locker(&m_mutex);
    m_stripFolder = stripFolder;
    m_demoFolder = demoFolder;
    return m_db.open(databasePath);
}

bool ServiceTransferStore::isIssuedToken(const QByteArray& token)
{
    const QMutexLocker locker(&m_mutex);
    const auto rows = m_db.query(QStringLiteral("SELECT 1 FROM tokens WHERE tk = ?1"), {QString::fromLatin1(token)});
    // An empty token never counts as issued, even if a row held one.
    return rows && !rows->empty() && !token.isEmpty();
}

std::optional<qint64> ServiceTransferStore::registeredSize(const QByteArray& dataId)
{
    const QMutexLocker locker(&m_mutex);
    const auto rows =
        m_db.query(QStringLiteral("SELECT das FROM recordings WHERE ds = ?1"), {QString::fromLatin1(dataId)});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    // The das column of the registered recording; std::nullopt for an unknown identifier or a
    // failed query.
    return rows->front().at(0).toLongLong();
}

void ServiceTransferStore::uploadComplete(const QByteArray& dataId, const QString& path)
{
    const QString id = QString::fromLatin1(dataId);
    int duration = 0;
    QString fileName;
    {
        const QMutexLocker locker(&m_mutex);
        // A second upload of the same identifier replaces the stored path.
        m_db.exec(QStringLiteral("INSERT OR REPLACE INTO files(ds, path) VALUES(?1, ?2)"), {id, path});
        // The duration feeds the plausible figures and the name becomes the strip caption. For an
        // unregistered identifier they stay 0 and empty.
        const auto rows = m_db.query(QStringLiteral("SELECT dct, dn FROM recordings WHERE ds = ?1"), {id});
        if (rows && !rows->empty()) {
            duration = rows->front().at(0).toInt();
            fileName = rows->front().at(1).toString();
        }
    }
    // Reading and painting take a while: other connections go on meanwhile.
    const EcgSampleSource::Opened opened = EcgSampleSource::open(path);
    QJsonObject figures;
    std::unique_ptr<EcgRecording> synthetic;
    // Points at either opened.source or synthetic. Both live until the method returns, so the
    // pointer stays valid through rendering.
    const EcgSamples* recording = opened.source.get();
    if (recording != nullptr) {
        figures = ReportFigures::measured(id, *recording);
    } else {
        figures = ReportFigures::plausible(id, duration);
        synthetic = SyntheticEcg(500, kSyntheticRate)
                        .recording(QDateTime::currentSecsSinceEpoch(), kSyntheticSeconds,
                                   {EcgLeads::II, EcgLeads::V1, EcgLeads::V5});
        recording = synthetic.get();
    }
    // If no synthetic recording was made, no strip is stored, but the report row below is still
    // written.
    if (recording != nullptr) {
        // render returns an empty array when it paints nothing, and store writes nothing for an
        // empty array.
        ReportStrips::store(m_stripFolder, id, StripFile::render(*recording, fileName));
    }
    const QMutexLocker locker(&m_mutex);
    // INSERT OR IGNORE keeps an existing report for this identifier, so a repeated upload changes
    // neither its figures nor its time. rs is 5 and rt is local time.
    m_db.exec(QStringLiteral("INSERT OR IGNORE INTO reports(ds, rs, rt, figures) VALUES(?1, 5, ?2, ?3)"),
              {id, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
               QString::fromUtf8(QJsonDocument(figures).toJson(QJsonDocument::Compact))});
}

std::optional<QString> ServiceTransferStore::recordingPath(const QByteArray& dataId)
{
    const QString id = QString::fromLatin1(dataId);
    {
        const QMutexLocker locker(&m_mutex);
        const auto rows = m_db.query(QStringLiteral("SELECT path FROM files WHERE ds = ?1"), {id});
        if (rows && !rows->empty()) {
            const QString path = rows->front().at(0).toString();
            // A recorded path whose file has gone gives std::nullopt; it does not fall back to a
            // demo recording.
            return QFileInfo::exists(path) ? std::optional(path) : std::nullopt;
        }
    }
    // Only identifiers without a files row are looked up as demo recordings.
    return demoRecordingPath(id);
}

std::optional<QString> ServiceTransferStore::demoRecordingPath(const QString& dataId)
{
    // Only identifiers of letters and digits name a file: nothing a client sends leaves the folder.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]{1,55}$"));
    // The check comes before any query, so a name that does not match never reaches the path built
    // below.
    if (!plain.match(dataId).hasMatch()) {
        return std::nullopt;
    }
    DemoRecordings::Content content;
    {
        const QMutexLocker locker(&m_mutex);
        // The join needs both a demo_recordings row and a recordings row. r.das is the size the
        // finished file must have.
        const auto rows = m_db.query(QStringLiteral("SELECT d.start, r.das, d.bpm FROM demo_recordings d"
                                                    " JOIN recordings r ON r.ds = d.ds WHERE d.ds = ?1"),
                                     {dataId});
        if (!rows || rows->empty()) {
            return std::nullopt;
        }
        // The order is start time, size, then rhythm.
        content = {rows->front().at(0).toLongLong(), rows->front().at(1).toLongLong(), rows->front().at(2).toInt()};
    }
    const QString path = m_demoFolder + QLatin1Char('/') + dataId + QStringLiteral(".rcd");
    // Made once, whole (through a temporary file), while other recordings are served meanwhile.
    const QMutexLocker making(&m_demoMutex);
    // A file of exactly the registered size counts as finished. A missing or partly written file
    // has another size and is written again.
    if (QFileInfo(path).size() == content.size) {
        return path;
    }
    // The folder is made again should someone have cleared the store's folder meanwhile.
    if (!QDir().mkpath(m_demoFolder) || !DemoRecordings::write(path, content)) {
        qWarning().noquote()
            << QStringLiteral("transfer port: the demo recording %1 could not be written to %2").arg(dataId, path);
        return std::nullopt;
    }
    return path;
}

// No mutex is taken because only the strip folder path is read.
std::optional<QByteArray> ServiceTransferStore::reportPages(const QByteArray& dataId)
{
    // Strip files are written once and replaced atomically: reading needs no lock.
    return ReportStrips::load(m_stripFolder, QString::fromLatin1(dataId));
}
