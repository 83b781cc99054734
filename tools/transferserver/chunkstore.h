#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// Upload chunks kept on disk per data identifier until a recording is whole. A data identifier names
// a folder only through its hex form, so nothing a client sends can leave the store's folder.
class ChunkStore
{
public:
    explicit ChunkStore(const QString& folder);

    static int chunkCount(qint64 fileSize);
    // The size chunk k must have in a file of fileSize bytes (the last one may be shorter).
    static qint64 expectedChunkSize(qint64 fileSize, int chunk);

    // One bit per chunk, most significant bit first, 1 = held. Bits past the last chunk are 1, so a
    // client never sends beyond the file.
    QByteArray bitmap(const QByteArray& dataId, qint64 fileSize) const;
    bool storeChunk(const QByteArray& dataId, qint64 fileSize, int chunk, const QByteArray& bytes);
    bool isComplete(const QByteArray& dataId, qint64 fileSize) const;
    // Joins the chunks into one file (written through a temporary name) and returns its path.
    std::optional<QString> assemble(const QByteArray& dataId, qint64 fileSize);

private:
    QString assembledPath(const QByteArray& dataId) const;
    QString chunkFolder(const QByteArray& dataId) const;
    QString chunkPath(const QByteArray& dataId, int chunk) const;
    // Which chunks of a recording are held (index k - 1), with m_mutex held: read from the disk the first
    // time, then kept up to date by storeChunk, so that the bitmap of every reply does not look at every
    // chunk file again (a day's recording has over 900).
    std::vector<bool>& heldChunks(const QByteArray& dataId, qint64 fileSize) const;

    struct Held
    {
        qint64 fileSize = 0;
        std::vector<bool> chunks;
    };

    QString m_folder;
    mutable QMutex m_mutex;
    mutable std::map<QByteArray, Held> m_held; // by data identifier
};
