#include "core/recorder/clockfile.h"

#include "core/common/fileio.h"
#include "core/common/filesync.h"
#include "core/common/log.h"
#include "core/common/textcodec.h"

#include <QDir>
#include <QFile>

namespace ClockFile {

QByteArray content(const QDateTime& localTime)
{
    return TextCodec::toAnsi(localTime.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss")));
}

int syncTime(const QString& root, const QDateTime& now)
{
    // Without a known recorder there is no folder to write to (a relative path would land in the
    // working folder).
    const QString path = root.isEmpty() ? fileName() : QDir(root).filePath(fileName());
    if (root.isEmpty()) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(path));
        return 0;
    }
    // The recorder sets its clock from whatever file it finds at its next start: an old time stamp
    // would set it wrong, a half-written one worse. So the old file goes first, and the new one appears
    // under its name only once it is whole on the recorder.
    QFile::remove(path);
    const QString temporary = path + QStringLiteral(".tmp");
    QFile::remove(temporary); // left by an attempt that was cut off
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(path));
        return 0;
    }
    const QByteArray text = content(now);
    const bool written = FileIo::write(file, text.constData(), text.size()) == text.size() && FileSync::syncFile(file);
    file.close();
    if (!written || file.error() != QFileDevice::NoError || !FileIo::rename(temporary, path)
        || !FileSync::syncFolder(root)) {
        MLOG_DEBUG(QStringLiteral("写文件头失败，%1").arg(path));
        QFile::remove(temporary);
        QFile::remove(path);
        return 0;
    }
    return 1;
}

QString successText()
{
    return QStringLiteral("校时成功，请立刻启动设备才可生效！");
}

QString failureText()
{
    return QStringLiteral("校时失败，请重新插入设备，再重试！");
}

} // namespace ClockFile
