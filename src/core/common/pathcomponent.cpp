/*
 * Checks whether external text is usable as a single path component.
 */
#include "core/common/pathcomponent.h"

namespace PathComponent {

bool isSafe(const QString& name)
{
    if (name.isEmpty() || name.size() > MaxLength || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    // Each UTF-16 unit is tested; Other_Control also catches the C1 controls 0x80–0x9f, and "a:b"
    // is refused for its colon.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == u'/' || u == u'\\' || u == u':' || u == 0xfffd
            || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

} // namespace PathComponent
