/*
 * Wraps a compiled statement for binding and running; each run takes the session lock for its
 * whole span. A query made by execQuery shares the same handle, so the statement stays alive until
 * both the DbStatement and the query are gone, and rebinding or re-running restarts it.
 */
#include "core/db/dbstatement.h"

#include "core/db/dbsession.h"

DbStatement::DbStatement(std::shared_ptr<DbStatementHandle> statement)
    : m_statement(std::move(statement))
{
}

DbStatement::~DbStatement() = default;

const DbStatementHandle& DbStatement::handle() const
{
    // A moved-from DbStatement has no handle.
    if (!m_statement) {
        throwWrapperError("Null Virtual Machine pointer");
    }
    return *m_statement;
}

namespace {

// SQLite accepts bindings only between runs: binding for the next run ends the current one.
sqlite3_stmt* idleStatement(const DbStatementHandle& statement)
{
    // A statement still stepping, for example under an open DbQuery, is reset so the bind is
    // accepted; that query's rows end.
    if (sqlite3_stmt_busy(statement.statement) != 0) {
        sqlite3_reset(statement.statement);
    }
    return statement.statement;
}

} // namespace

void DbStatement::bind(int index, const QString& value)
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is freed when the call returns.
    if (sqlite3_bind_text(idleStatement(statement), index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT)
        != SQLITE_OK) {
        // Any bind failure, such as an index out of range, is thrown as 1000 with this text, not
        // with SQLite's code.
        throwWrapperError("Error binding string param");
    }
}

void DbStatement::bind(int index, int value)
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    if (sqlite3_bind_int(idleStatement(statement), index, value) != SQLITE_OK) {
        throwWrapperError("Error binding int param");
    }
}

void DbStatement::bindInt64(int index, qint64 value)
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    if (sqlite3_bind_int64(idleStatement(statement), index, value) != SQLITE_OK) {
        throwWrapperError("Error binding int64 param");
    }
}

void DbStatement::bindNull(int index)
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    if (sqlite3_bind_null(idleStatement(statement), index) != SQLITE_OK) {
        throwWrapperError("Error binding NULL param");
    }
}

int DbStatement::execDML()
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    // Resetting first restarts a statement left mid-run, so each execution starts from the
    // beginning.
    sqlite3_reset(statement.statement);
    // Rows a statement returns are stepped over and discarded.
    while (stepStatement(lock, statement.statement)) {
    }
    const int changed = sqlite3_changes(lock.db());
    // Reset again so the statement is not left running and holding a read on the database.
    sqlite3_reset(statement.statement);
    return changed;
}

DbQuery DbStatement::execQuery()
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    sqlite3_reset(statement.statement);
    const bool row = stepStatement(lock, statement.statement);
    // The query shares m_statement; when the first step finds no row it starts at eof.
    return DbQuery(m_statement, !row);
}

void DbStatement::reset()
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    // sqlite3_reset reports the failure of the last run, if any, which is then thrown with
    // SQLite's text.
    const int result = sqlite3_reset(statement.statement);
    if (result != SQLITE_OK) {
        lock.fail(result);
    }
}
