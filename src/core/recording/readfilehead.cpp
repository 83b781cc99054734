/*
 * Opens one recording file, checks its size, reads its first 500 bytes and derives the end time
 * from the size. Every early return gives a default, all-zero header.
 */
#include "core/recording/readfilehead.h"

#include "core/common/log.h"
#include "core/common/regularfile.h"
#include "core/recording/recordingrules.h"

#include <QFile>

DATA_HEAD ReadFileHead(const QString& path, qint64& total, quint32& endPosition)
{
    QFile file;
    if (!RegularFile::openForReading(file, path, RegularFile::Links::Refuse).isEmpty()) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(path));
        return {};
    }
    const qint64 size = file.size();
    if (size < RecordingRules::MinimumFileSize) {
        file.close();
        // A file under MinimumFileSize is deleted here rather than by the caller, and its size is
        // not taken off total.
        QFile::remove(path);
        return {}; // start and end time 0: the caller's sign of a short file
    }
    if (!file.seek(0)) {
        MLOG_DEBUG(QStringLiteral("移动文件指针位置失败，%1").arg(path));
        total -= size;
        return {};
    }
    const QByteArray bytes = file.read(DATA_HEAD::Size);
    if (bytes.size() != DATA_HEAD::Size) {
        MLOG_DEBUG(QStringLiteral("读取文件头失败，%1").arg(path));
        total -= size;
        return {};
    }
    endPosition = static_cast<quint32>(size);
    file.close();

    DATA_HEAD head = DATA_HEAD::fromBytes(bytes);
    head.applyLeadModeCorrection();
    // The end time is computed after the lead-mode correction, so the corrected flags decide the
    // lead count that durationForSize divides by.
    head.setEndTime(static_cast<qint32>(head.startTime() + head.durationForSize(size)));
    return head;
}
