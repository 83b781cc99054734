#include "servicetransferstore.h"

#include "core/ecg/ecgrecording.h"
#include "core/ecg/ecgsamplesource.h"
#include "reportfigures.h"
#include "reportstrips.h"
#include "stripfile.h"
#include "syntheticecg.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>

namespace {

// The made-up rhythm behind the strips of a file that is not a readable recording.
constexpr int kSyntheticSeconds = 30;
constexpr int kSyntheticRate = 72;

} // namespace

bool ServiceTransferStore::open(const QString& databasePath, const QString& stripFolder)
{
    const QMutexLocker locker(&m_mutex);
    m_stripFolder = stripFolder;
    return m_db.open(databasePath);
}

bool ServiceTransferStore::isIssuedToken(const QByteArray& token)
{
    const QMutexLocker locker(&m_mutex);
    const auto rows = m_db.query(QStringLiteral("SELECT 1 FROM tokens WHERE tk = ?1"), {QString::fromLatin1(token)});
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
    return rows->front().at(0).toLongLong();
}

void ServiceTransferStore::uploadComplete(const QByteArray& dataId, const QString& path)
{
    const QString id = QString::fromLatin1(dataId);
    int duration = 0;
    QString fileName;
    {
        const QMutexLocker locker(&m_mutex);
        m_db.exec(QStringLiteral("INSERT OR REPLACE INTO files(ds, path) VALUES(?1, ?2)"), {id, path});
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
    if (recording != nullptr) {
        ReportStrips::store(m_stripFolder, id, StripFile::render(*recording, fileName));
    }
    const QMutexLocker locker(&m_mutex);
    m_db.exec(QStringLiteral("INSERT OR IGNORE INTO reports(ds, rs, rt, figures) VALUES(?1, 5, ?2, ?3)"),
              {id, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
               QString::fromUtf8(QJsonDocument(figures).toJson(QJsonDocument::Compact))});
}

std::optional<QString> ServiceTransferStore::recordingPath(const QByteArray& dataId)
{
    const QMutexLocker locker(&m_mutex);
    const auto rows = m_db.query(QStringLiteral("SELECT path FROM files WHERE ds = ?1"), {QString::fromLatin1(dataId)});
    if (!rows || rows->empty() || !QFileInfo::exists(rows->front().at(0).toString())) {
        return std::nullopt;
    }
    return rows->front().at(0).toString();
}

std::optional<QByteArray> ServiceTransferStore::reportPages(const QByteArray& dataId)
{
    // Strip files are written once and replaced atomically: reading needs no lock.
    return ReportStrips::load(m_stripFolder, QString::fromLatin1(dataId));
}
