/*
 * Implements the lock that guards every call into SQLite and the helpers that run, step and
 * finalise statements under it. Each caller takes a DbSessionLock first, then runs SQLite calls
 * and reads error text while it is held.
 */
#include "core/db/dbsession.h"

#include "core/db/dbexception.h"

DbSessionLock::DbSessionLock(const std::shared_ptr<DbSession>& session)
{
    if (!session) {
        throwWrapperError("Database not open");
    }
    // User lock before mutex, the order every holder keeps.
    m_user = std::unique_lock(session->user);
    m_lock = std::unique_lock(session->mutex);
    // db is read only under the mutex, because close clears it under the same mutex.
    m_db = session->db;
    if (m_db == nullptr) {
        throwWrapperError("Database not open");
    }
}

sqlite3* DbSessionLock::db() const
{
    return m_db;
}

void DbSessionLock::fail(int code) const
{
    throw DbException(code, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

int execStatements(const std::shared_ptr<DbSession>& session, const QString& sql)
{
    const DbSessionLock lock(session);
    char* error = nullptr;
    const int result = sqlite3_exec(lock.db(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (result != SQLITE_OK) {
        // sqlite3_exec's own message is preferred; when it gives none, the connection's text is
        // used.
        const QString text = QString::fromUtf8(error != nullptr ? error : sqlite3_errmsg(lock.db()));
        sqlite3_free(error);
        throw DbException(result, text);
    }
    // Read while the lock is still held, so no other statement's count can replace it.
    return sqlite3_changes(lock.db());
}

DbStatementHandle::DbStatementHandle(std::shared_ptr<DbSession> owner, sqlite3_stmt* compiled)
    : session(std::move(owner))
    , statement(compiled)
{
}

DbStatementHandle::~DbStatementHandle()
{
    // Also after close: a closed connection lingers until its last statement is finalised.
    const std::lock_guard lock(session->mutex);
    // Only the mutex: finalising does not need the user lock, so a destructor never waits on
    // another thread's transaction.
    sqlite3_finalize(statement);
}

bool stepStatement(const DbSessionLock& lock, sqlite3_stmt* statement)
{
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    // The exception is built before the reset, so it carries the step's code and text.
    const DbException error(result, QString::fromUtf8(sqlite3_errmsg(lock.db())));
    sqlite3_reset(statement);
    throw error;
}

void throwWrapperError(const char* text)
{
    throw DbException(DbException::kWrapperError, QString::fromLatin1(text));
}
