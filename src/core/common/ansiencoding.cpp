/*
 * Reads DEFAULT/AnsiEncoding from the configuration and passes it to TextCodec; a name TextCodec
 * refuses is logged at debug level and reported as false.
 */
#include "core/common/ansiencoding.h"

#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/common/textcodec.h"

namespace AnsiEncoding {

bool applyConfigured()
{
    const QString name = AppSettings::ReadValue(QStringLiteral("DEFAULT"), QStringLiteral("AnsiEncoding"));
    if (TextCodec::setEncoding(name)) {
        return true;
    }
    MLOG_DEBUG(QStringLiteral("未知的文本编码，%1").arg(name));
    return false;
}

} // namespace AnsiEncoding
