/*
 * Parses the leading integer of a text, clamping out-of-range values to the int range.
 */
#include "core/common/leadingint.h"

#include <limits>

int leadingInt(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    // Digits stop growing past INT_MAX + 1, so a long run cannot overflow qint64 and negation
    // still reaches INT_MIN.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'); ++at) {
        value = qMin(limit, value * 10 + (text.at(at).unicode() - u'0'));
    }
    // For example "-99999999999" clamps to 2147483648 and comes back as INT_MIN, while "  +42abc"
    // gives 42.
    if (negative) {
        return static_cast<int>(-value);
    }
    return static_cast<int>(qMin(value, qint64(std::numeric_limits<int>::max())));
}
