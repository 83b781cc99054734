/*
 * Reverses the XOR scramble of older stored passwords, one UTF-16 code unit at a time.
 */
#include "core/data/storedpassword.h"

namespace {

constexpr char16_t kScrambleMask = 0x05;

} // namespace

QString UnscrambleStoredPassword(const QString& stored)
{
    QString plain = stored;
    for (QChar& c : plain) {
        c = QChar(static_cast<char16_t>(c.unicode() ^ kScrambleMask));
    }
    return plain;
}
