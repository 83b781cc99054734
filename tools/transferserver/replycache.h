#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

// Compressed read replies of recordings, shared by all connections: a recording read again (another
// download, a resumed one) is answered without compressing it anew. The oldest entries go first once
// the bodies exceed the capacity. Safe to use from several worker threads.
class ReplyCache
{
public:
    explicit ReplyCache(qint64 capacityBytes);

    // The key names the file's state as well, so a replaced file never answers from old entries.
    static QString key(const QString& path, qint64 fileSize, qint64 modifiedMs, qint32 offset, qint32 length);

    std::optional<QByteArray> find(const QString& key) const;
    void insert(const QString& key, const QByteArray& body);

private:
    qint64 m_capacity;
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_bodies;
    std::deque<QString> m_order;
    qint64 m_bytes = 0;
};
