#include "servicetransferstore.h"

#include "reportfigures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>

bool ServiceTransferStore::open(const QString& databasePath)
{
    const QMutexLocker locker(&m_mutex);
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
    const auto rows = m_db.query(QStringLiteral("SELECT das FROM recordings WHERE ds = ?1"), {QString::fromLatin1(dataId)});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front().at(0).toLongLong();
}

void ServiceTransferStore::uploadComplete(const QByteArray& dataId, const QString& path)
{
    const QMutexLocker locker(&m_mutex);
    const QString id = QString::fromLatin1(dataId);
    m_db.exec(QStringLiteral("INSERT OR REPLACE INTO files(ds, path) VALUES(?1, ?2)"), {id, path});
    const auto rows = m_db.query(QStringLiteral("SELECT dct FROM recordings WHERE ds = ?1"), {id});
    const int duration = rows && !rows->empty() ? rows->front().at(0).toInt() : 0;
    const QJsonObject figures = ReportFigures::plausible(id, duration);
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

std::optional<QByteArray> ServiceTransferStore::reportPages(const QByteArray&)
{
    return std::nullopt;
}
