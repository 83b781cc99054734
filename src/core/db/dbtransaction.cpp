/*
 * Runs one transaction while holding the connection's user lock from begin to commit or rollback.
 * The statements it runs take that recursive lock again on the same thread.
 */
#include "core/db/dbtransaction.h"

#include "core/db/dbconnection.h"
#include "core/db/dbexception.h"
#include "core/db/dbsession.h"

DbTransaction::DbTransaction(DbConnection& connection)
    : m_session(connection.session())
{
    if (!m_session) {
        throwWrapperError("Database not open");
    }
    // Taken before begin, so no other thread's statement can run inside the transaction.
    m_owner = std::unique_lock(m_session->user);
    execStatements(m_session, QStringLiteral("begin transaction;"));
    m_open = true;
}

DbTransaction::~DbTransaction()
{
    // A failed commit leaves m_open true, so the destructor still rolls back.
    if (!m_open) {
        return;
    }
    try {
        execStatements(m_session, QStringLiteral("rollback transaction;"));
    } catch (const DbException&) {
        // Nothing is left to undo: SQLite ended the transaction itself, or the connection was closed.
    }
}

void DbTransaction::commit()
{
    execStatements(m_session, QStringLiteral("commit transaction;"));
    m_open = false;
    // Released only after the commit has succeeded.
    m_owner.unlock();
}
