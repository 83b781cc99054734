/*
 * Parses the leading integer of a text, returning INT_MIN or INT_MAX as soon as the digits pass
 * the int range.
 */
#include "core/common/lenientint.h"

#include <limits>

int LenientToInt(const QString& text)
{
    qsizetype at = 0;
    // Only spaces and tabs are skipped, unlike leadingInt, which skips any white space.
    while (at < text.size() && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t'))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    qint64 value = 0;
    for (; at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'); ++at) {
        value = value * 10 + (text.at(at).unicode() - u'0');
        // Checked after each digit, so the value never grows beyond one digit past INT_MAX.
        // "-2147483648" reaches 2147483648 here and returns INT_MIN.
        if (value > std::numeric_limits<int>::max()) {
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        }
    }
    return static_cast<int>(negative ? -value : value);
}
