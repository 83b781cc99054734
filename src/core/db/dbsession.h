#pragma once

#include <QString>

#include <sqlite3.h>

#include <memory>
#include <mutex>

// Internals of the database wrapper (not for statement issuers).
//
// One opened SQLite connection. SQLite runs serialized, but the wrapper locks this mutex around every
// call that ends in reading the connection's error text, so a text always belongs to its own failure,
// and around close, so no statement runs on a closed handle. db is null once closed.
//
// A transaction belongs to the whole connection, not to the thread that began it: a statement another
// thread ran in between would be committed or rolled back with it. So every statement also takes the
// user lock, and a transaction holds it from its begin to its end; it is recursive because the
// transaction's own statements take it again on the owning thread. Order: user lock, then mutex.
struct DbSession
{
    std::recursive_mutex user;
    std::mutex mutex;
    sqlite3* db = nullptr;
};

// Holds a session's locks while the wrapper talks to SQLite; throws "Database not open" (1000) when the
// session is missing or closed.
class DbSessionLock
{
public:
    explicit DbSessionLock(const std::shared_ptr<DbSession>& session);

    sqlite3* db() const;
    // Throws the DbException for a failed call: the code and SQLite's text for it.
    [[noreturn]] void fail(int code) const;

private:
    std::unique_lock<std::recursive_mutex> m_user;
    std::unique_lock<std::mutex> m_lock;
    sqlite3* m_db = nullptr;
};

// Runs a complete statement text without parameters (several statements separated by ';' run in
// order); returns the rows changed by the last one.
int execStatements(const std::shared_ptr<DbSession>& session, const QString& sql);

// A compiled statement and the session it belongs to; finalised when the last owner lets go.
struct DbStatementHandle
{
    DbStatementHandle(std::shared_ptr<DbSession> owner, sqlite3_stmt* compiled);
    DbStatementHandle(const DbStatementHandle&) = delete;
    DbStatementHandle& operator=(const DbStatementHandle&) = delete;
    ~DbStatementHandle();

    std::shared_ptr<DbSession> session;
    sqlite3_stmt* statement;
};

// Steps a statement once under the held lock: true for a row, false when done; throws on failure.
bool stepStatement(const DbSessionLock& lock, sqlite3_stmt* statement);

// Throws the wrapper's own error (1000) with the given text.
[[noreturn]] void throwWrapperError(const char* text);
