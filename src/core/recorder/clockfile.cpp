#include "core/recorder/clockfile.h"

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
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(path));
        return 0;
    }
    const QByteArray text = content(now);
    if (file.write(text) != text.size() || !file.flush()) {
        MLOG_DEBUG(QStringLiteral("写文件头失败，%1").arg(path));
        return 0;
    }
    file.close();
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
