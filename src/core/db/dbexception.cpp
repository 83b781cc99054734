/*
 * Turns a SQLite result code and its text into the wrapper's single exception type, with a
 * readable code name, so every failure reports as "name[code]: text". The message is built once in
 * the constructor and serves both message() and what().
 */
#include "core/db/dbexception.h"

#include <iterator>

namespace {

// SQLite's primary result codes 0..28 in order.
constexpr const char* kCodeNames[] = {
    "SQLITE_OK",       "SQLITE_ERROR",      "SQLITE_INTERNAL", "SQLITE_PERM",      "SQLITE_ABORT",  "SQLITE_BUSY",
    "SQLITE_LOCKED",   "SQLITE_NOMEM",      "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",  "SQLITE_CORRUPT",
    "SQLITE_NOTFOUND", "SQLITE_FULL",       "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",  "SQLITE_EMPTY",  "SQLITE_SCHEMA",
    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",  "SQLITE_AUTH",
    "SQLITE_FORMAT",   "SQLITE_RANGE",      "SQLITE_NOTADB",   "SQLITE_NOTICE",    "SQLITE_WARNING"};
constexpr int kRow = 100;
constexpr int kDone = 101;

} // namespace

// For example, code 19 with "UNIQUE constraint failed" gives "SQLITE_CONSTRAINT[19]: UNIQUE
// constraint failed".
DbException::DbException(int code, const QString& sqliteText)
    : m_code(code)
    , m_message(QStringLiteral("%1[%2]: %3").arg(codeName(code)).arg(code).arg(sqliteText))
    , m_what(m_message.toUtf8())
{
}

int DbException::code() const
{
    return m_code;
}

QString DbException::message() const
{
    return m_message;
}

const char* DbException::what() const noexcept
{
    return m_what.constData();
}

QString DbException::codeName(int code)
{
    // Codes 0..28 index the table directly.
    if (code >= 0 && code < static_cast<int>(std::size(kCodeNames))) {
        return QString::fromLatin1(kCodeNames[code]);
    }
    // Anything else gets a name only for 100, 101 and 1000; an extended code such as 266 falls to
    // "UNKNOWN_ERROR".
    switch (code) {
    case kRow:
        return QStringLiteral("SQLITE_ROW");
    case kDone:
        return QStringLiteral("SQLITE_DONE");
    case kWrapperError:
        return QStringLiteral("CPPSQLITE_ERROR");
    default:
        return QStringLiteral("UNKNOWN_ERROR");
    }
}
