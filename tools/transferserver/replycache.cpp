/*
 * Keeps compressed bodies in a hash under a mutex, with a queue of keys in insertion order for
 * eviction.
 */
#include "replycache.h"

ReplyCache::ReplyCache(qint64 capacityBytes)
    : m_capacity(capacityBytes)
{
}

QString ReplyCache::key(const QString& path, qint64 fileSize, qint64 modifiedMs, qint32 offset, qint32 length)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(path).arg(fileSize).arg(modifiedMs).arg(offset).arg(length);
}

std::optional<QByteArray> ReplyCache::find(const QString& key) const
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_bodies.constFind(key);
    if (it == m_bodies.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

void ReplyCache::insert(const QString& key, const QByteArray& body)
{
    const QMutexLocker lock(&m_mutex);
    // A body larger than the whole capacity is never kept, and a key already held is not inserted
    // again, so each key sits in m_order once.
    if (body.size() > m_capacity || m_bodies.contains(key)) {
        return;
    }
    // Evicts in insertion order; find does not move an entry.
    while (m_bytes + body.size() > m_capacity && !m_order.empty()) {
        m_bytes -= m_bodies.take(m_order.front()).size();
        m_order.pop_front();
    }
    m_bodies.insert(key, body);
    m_order.push_back(key);
    m_bytes += body.size();
}
