/*
 * Keeps upload chunks as files named by chunk number in a folder per identifier, and joins them
 * into one file once all are present. storeChunk writes each chunk through QSaveFile and marks it
 * in a held list, which heldChunks builds from the disk on first use. bitmap reports that list as
 * bits. assemble concatenates the chunks in order, then removes the folder and the list. Disk and
 * list work happens under m_mutex, so several workers can share one store.
 */
#include "chunkstore.h"

#include "core/transfer/transferprotocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using TransferProtocol::ChunkSize;

ChunkStore::ChunkStore(const QString& folder)
    : m_folder(folder)
{
    // Creates the folder and any missing parents; an existing folder is left as it is.
    QDir().mkpath(m_folder);
}

int ChunkStore::chunkCount(qint64 fileSize)
{
    // Rounds up: a file of two full chunks plus ten bytes needs 3 chunks; zero or negative sizes
    // have none.
    return fileSize <= 0 ? 0 : int((fileSize + ChunkSize - 1) / ChunkSize);
}

qint64 ChunkStore::expectedChunkSize(qint64 fileSize, int chunk)
{
    if (chunk < 1 || chunk > chunkCount(fileSize)) {
        return -1;
    }
    // Every chunk is full except the last, which holds the remainder: with 2 × ChunkSize + 10
    // bytes, chunk 3 expects 10. Out of range gives -1, which no byte count matches.
    return qMin<qint64>(ChunkSize, fileSize - qint64(chunk - 1) * ChunkSize);
}

QString ChunkStore::assembledPath(const QByteArray& dataId) const
{
    return m_folder + QStringLiteral("/recording-") + QString::fromLatin1(dataId.toHex()) + QStringLiteral(".rcd");
}

QString ChunkStore::chunkFolder(const QByteArray& dataId) const
{
    return m_folder + QStringLiteral("/chunks-") + QString::fromLatin1(dataId.toHex());
}

QString ChunkStore::chunkPath(const QByteArray& dataId, int chunk) const
{
    return chunkFolder(dataId) + QStringLiteral("/%1").arg(chunk);
}

std::vector<bool>& ChunkStore::heldChunks(const QByteArray& dataId, qint64 fileSize) const
{
    Held& held = m_held[dataId];
    const int count = chunkCount(fileSize);
    // Rebuilt when the entry is new or was made for another file size. A missing chunk file has
    // size 0, which never matches an expected size of at least 1.
    if (held.fileSize != fileSize || held.chunks.size() != size_t(count)) {
        held.fileSize = fileSize;
        held.chunks.assign(size_t(count), false);
        for (int k = 1; k <= count; ++k) {
            held.chunks[size_t(k - 1)] = QFileInfo(chunkPath(dataId, k)).size() == expectedChunkSize(fileSize, k);
        }
    }
    return held.chunks;
}

QByteArray ChunkStore::bitmap(const QByteArray& dataId, qint64 fileSize) const
{
    const QMutexLocker lock(&m_mutex);
    const int count = chunkCount(fileSize);
    // At least one byte even with no chunks. Chunk k is bit 0x80 >> ((k - 1) % 8) of byte (k - 1)
    // / 8, so chunk 10 clears 0x40 of byte 1.
    QByteArray bits(qMax(1, (count + 7) / 8), '\xFF');
    // An assembled file of the right size means every chunk is held, even after assemble has
    // removed the chunk files.
    if (QFileInfo(assembledPath(dataId)).size() == fileSize) {
        return bits;
    }
    const std::vector<bool>& held = heldChunks(dataId, fileSize);
    for (int k = 1; k <= count; ++k) {
        if (!held[size_t(k - 1)]) {
            bits[(k - 1) / 8] = char(bits[(k - 1) / 8] & ~(0x80 >> ((k - 1) % 8)));
        }
    }
    return bits;
}

bool ChunkStore::storeChunk(const QByteArray& dataId, qint64 fileSize, int chunk, const QByteArray& bytes)
{
    // Checked before the lock, since it needs no shared state; a chunk of the wrong size or out of
    // range is never written.
    if (bytes.size() != expectedChunkSize(fileSize, chunk)) {
        return false;
    }
    const QMutexLocker lock(&m_mutex);
    QDir().mkpath(chunkFolder(dataId));
    QSaveFile file(chunkPath(dataId, chunk));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return false;
    }
    // Marked only after the commit, so the list never claims a chunk whose file is not in place.
    heldChunks(dataId, fileSize)[size_t(chunk - 1)] = true;
    return true;
}

bool ChunkStore::isComplete(const QByteArray& dataId, qint64 fileSize) const
{
    const QByteArray bits = bitmap(dataId, fileSize);
    // Padding bits are already 1, so complete means every byte is 0xFF.
    return bits.count('\xFF') == bits.size();
}

std::optional<QString> ChunkStore::assemble(const QByteArray& dataId, qint64 fileSize)
{
    if (!isComplete(dataId, fileSize)) {
        return std::nullopt;
    }
    const QMutexLocker lock(&m_mutex);
    const QString path = assembledPath(dataId);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    for (int k = 1; k <= chunkCount(fileSize); ++k) {
        QFile chunk(chunkPath(dataId, k));
        // A chunk whose length differs from its expected size aborts the join; cancelWriting
        // leaves no file at the assembled path.
        if (!chunk.open(QIODevice::ReadOnly) || out.write(chunk.readAll()) != expectedChunkSize(fileSize, k)) {
            out.cancelWriting();
            return std::nullopt;
        }
    }
    if (!out.commit()) {
        return std::nullopt;
    }
    // After the commit the chunks are no longer needed; bitmap now answers from the assembled
    // file's size.
    QDir(chunkFolder(dataId)).removeRecursively();
    m_held.erase(dataId);
    return path;
}
