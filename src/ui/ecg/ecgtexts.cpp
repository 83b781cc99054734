/*
 * Maps three string ids to fixed Simplified Chinese texts; any other id gives an empty string.
 */
#include "ecgtexts.h"

namespace EcgTexts {

QString text(int id)
{
    switch (id) {
    case 3016:
        return QStringLiteral("天");
    case 4020:
        return QStringLiteral("导联");
    case 5005:
        return QStringLiteral("数据文件名：");
    default:
        return {};
    }
}

} // namespace EcgTexts
