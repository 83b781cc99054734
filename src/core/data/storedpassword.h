#pragma once

#include <QString>

// Passwords of the older form were kept in the login history scrambled, not hashed: every UTF-16 code
// unit was XOR-ed with 0x05, which maps digits and letters to printable characters and is its own
// inverse. Undone before such a password is hashed for a login.
QString UnscrambleStoredPassword(const QString& stored);
