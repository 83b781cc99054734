#pragma once

#include <QString>

// SHA-256 of the password's bytes in the system's ANSI code page, as 64 lowercase hexadecimal digits in
// digest order; the service never receives a password in clear. The ANSI code page is taken as UTF-8
// here (the system encoding of a usual Linux desktop). Returns 0 on success; on a failure of the hash
// provider its error code, and hash is left unchanged.
int HashPassword(const QString& password, QString& hash);
