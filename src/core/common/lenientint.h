#pragma once

#include <QString>

// The C library's lenient conversion: leading blanks, an optional sign and the digits that follow;
// anything else (or nothing) gives 0. Overflow saturates instead of being undefined.
int LenientToInt(const QString& text);
