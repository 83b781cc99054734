#pragma once

#include <QStringView>

// The lenient decimal conversion that configuration values and numbers sent as text are read with:
// leading white space, an optional sign, then as many digits as follow; 0 when there are none. Values
// beyond the 32-bit range are clamped to it instead of wrapping.
int leadingInt(QStringView text);
