/*
 * Reads the rows of one compiled statement forward, stepping it under the session lock. A query
 * either owns its statement handle alone or shares it with the DbStatement that produced it; the
 * use count tells the two apart when the query lets go.
 */
#include "core/db/dbquery.h"

#include "core/db/dbsession.h"

// eof is true when the first step found no row, so a query over an empty result starts at its end.
DbQuery::DbQuery(std::shared_ptr<DbStatementHandle> statement, bool eof)
    : m_statement(std::move(statement))
    , m_eof(eof)
{
}

DbQuery& DbQuery::operator=(DbQuery&& other) noexcept
{
    if (this != &other) {
        // The statement held so far is let go first, as the destructor would.
        release();
        m_statement = std::move(other.m_statement);
        m_eof = other.m_eof;
    }
    return *this;
}

DbQuery::~DbQuery()
{
    release();
}

void DbQuery::release()
{
    // A count above one means a DbStatement still holds the handle, so it is reset rather than
    // finalised. When the query holds it alone, dropping the pointer makes the handle's destructor
    // finalise it.
    if (m_statement && m_statement.use_count() > 1) {
        // Ends the statement's read so the shared statement can run again.
        const std::lock_guard lock(m_statement->session->mutex);
        sqlite3_reset(m_statement->statement);
    }
    m_statement.reset();
}

const DbStatementHandle& DbQuery::handle() const
{
    if (!m_statement) {
        throwWrapperError("Null Virtual Machine pointer");
    }
    return *m_statement;
}

bool DbQuery::eof() const
{
    return m_eof;
}

void DbQuery::nextRow()
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    // Stepping past the end would start the statement over.
    if (!m_eof) {
        m_eof = !stepStatement(lock, statement.statement);
    }
}

int DbQuery::numFields() const
{
    const DbStatementHandle& statement = handle();
    const DbSessionLock lock(statement.session);
    return sqlite3_column_count(statement.statement);
}

int DbQuery::columnType(int column) const
{
    const DbStatementHandle& statement = handle();
    // Called only under the caller's DbSessionLock; it takes no lock itself, because the inner
    // mutex is not recursive. After the last row no column may be read.
    if (m_eof || column < 0 || column >= sqlite3_column_count(statement.statement)) {
        throwWrapperError("Invalid field index requested");
    }
    return sqlite3_column_type(statement.statement, column);
}

int DbQuery::getIntField(int column, int nullValue) const
{
    const DbSessionLock lock(handle().session);
    if (columnType(column) == SQLITE_NULL) {
        return nullValue;
    }
    return sqlite3_column_int(m_statement->statement, column);
}

qint64 DbQuery::getInt64Field(int column, qint64 nullValue) const
{
    const DbSessionLock lock(handle().session);
    if (columnType(column) == SQLITE_NULL) {
        return nullValue;
    }
    return sqlite3_column_int64(m_statement->statement, column);
}

QString DbQuery::getStringField(int column, const QString& nullValue) const
{
    const DbSessionLock lock(handle().session);
    if (columnType(column) == SQLITE_NULL) {
        return nullValue;
    }
    // The text is fetched before its byte count, so the count is the UTF-8 length; passing it
    // keeps embedded NUL bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement->statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement->statement, column));
}

bool DbQuery::fieldIsNull(int column) const
{
    const DbSessionLock lock(handle().session);
    return columnType(column) == SQLITE_NULL;
}
