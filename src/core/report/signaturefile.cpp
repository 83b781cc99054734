/*
 * Reads one picture file whole, hands it to SignatureCodec::encode and logs the result. Each
 * failure returns an empty string.
 */
#include "core/report/signaturefile.h"

#include "core/common/log.h"
#include "core/report/signaturecodec.h"

#include <QFile>

namespace SignatureFile {

QString logEncoded(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MLOG_DEBUG(QStringLiteral("打开文件失败,%1,错误码=%2").arg(path).arg(static_cast<int>(file.error())));
        return {};
    }
    const qint64 size = file.size();
    if (size < 0) {
        MLOG_DEBUG(QStringLiteral("获取文件长度失败"));
        return {};
    }
    // An empty file returns empty without a log entry.
    if (size == 0) {
        return {};
    }
    const QByteArray picture = file.readAll();
    // A read shorter than the reported size counts as a failure, so a partial picture is never
    // encoded.
    if (picture.size() != size) {
        MLOG_DEBUG(QStringLiteral("打开文件失败,%1,错误码=%2").arg(path).arg(static_cast<int>(file.error())));
        return {};
    }
    const QString text = SignatureCodec::encode(picture);
    MLOG_DEBUG(QStringLiteral("[%1]").arg(text));
    return text;
}

} // namespace SignatureFile
