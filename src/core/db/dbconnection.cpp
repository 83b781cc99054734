/*
 * Owns one SQLite handle inside a DbSession that statements share through a shared_ptr. m_mutex
 * guards the session pointer and the busy timeout; the session's own mutex guards the handle.
 * Closing nulls the handle under the session lock instead of destroying the session, so statements
 * that still hold the session find no database. open replaces any earlier session and opens
 * through the codec VFS; key then hands the key to that VFS by file control. Failures are thrown
 * as DbException.
 */
#include "core/db/dbconnection.h"

#include "core/db/dbexception.h"
#include "core/db/dbsession.h"
#include "core/dbcodec/codecvfs.h"

DbConnection::DbConnection() = default;

// Closes without throwing and ignores the close result, unlike close().
DbConnection::~DbConnection()
{
    const std::shared_ptr<DbSession> open = session();
    if (open) {
        const std::lock_guard lock(open->mutex);
        sqlite3_close_v2(open->db);
        open->db = nullptr;
    }
}

std::shared_ptr<DbSession> DbConnection::session() const
{
    const std::lock_guard lock(m_mutex);
    return m_session;
}

void DbConnection::open(const QString& path)
{
    // Any earlier session is closed first; a failure there throws before the new file is opened.
    close();
    sqlite3* db = nullptr;
    // Serialized mode: the one connection is shared by the GUI thread and the workers.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int result = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, DbCodec::codecVfsName());
    // A read-only open is reported as an error, so the caller learns at once instead of at the
    // first write.
    if (result == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
        // SQLite quietly falls back to read-only; every later write would then fail one by one.
        result = SQLITE_READONLY;
    }
    if (result != SQLITE_OK) {
        // The message comes from sqlite3_errstr when the code was set here or no handle exists;
        // otherwise it is the handle's own message.
        const QString text =
            QString::fromUtf8(result == SQLITE_READONLY || db == nullptr ? sqlite3_errstr(result) : sqlite3_errmsg(db));
        // sqlite3_close_v2 accepts a null handle, so this covers both failure paths.
        sqlite3_close_v2(db);
        throw DbException(result, text);
    }
    auto opened = std::make_shared<DbSession>();
    opened->db = db;
    const std::lock_guard lock(m_mutex);
    sqlite3_busy_timeout(db, m_busyTimeoutMs);
    m_session = std::move(opened);
}

void DbConnection::close()
{
    std::shared_ptr<DbSession> closing;
    {
        const std::lock_guard lock(m_mutex);
        // The session is taken out under m_mutex, so other threads see no session from here on,
        // while the handle is closed outside that lock.
        closing = std::move(m_session);
    }
    if (!closing) {
        return;
    }
    const std::lock_guard lock(closing->mutex);
    // A statement still held elsewhere keeps the handle alive until it is finalised; it fails with
    // "Database not open" from now on.
    const int result = sqlite3_close_v2(closing->db);
    closing->db = nullptr;
    if (result != SQLITE_OK) {
        throw DbException(result, QString::fromUtf8(sqlite3_errstr(result)));
    }
}

bool DbConnection::isOpen() const
{
    const std::shared_ptr<DbSession> current = session();
    if (!current) {
        return false;
    }
    const std::lock_guard lock(current->mutex);
    return current->db != nullptr;
}

// The timeout is kept for later opens and also applied to the open handle, if there is one.
void DbConnection::setBusyTimeout(int ms)
{
    const std::lock_guard lock(m_mutex);
    m_busyTimeoutMs = ms;
    if (m_session) {
        const std::lock_guard sessionLock(m_session->mutex);
        if (m_session->db != nullptr) {
            sqlite3_busy_timeout(m_session->db, ms);
        }
    }
}

void DbConnection::key(const QByteArray& key)
{
    int result = SQLITE_OK;
    {
        const DbSessionLock lock(session());
        if (key.isEmpty()) {
            return;
        }
        DbCodec::KeyRequest request{key};
        // The key goes to the codec VFS through a file-control request on the main database.
        result = sqlite3_file_control(lock.db(), "main", DbCodec::kFileControlKey, &request);
    }
    if (result != SQLITE_OK) {
        // A handle the key could not be applied to is closed rather than left open without its
        // key.
        close();
        throw DbException(result, QString::fromUtf8(sqlite3_errstr(result)));
    }
    // Statement journals and temporary tables stay in memory: they are not encrypted, so they must not
    // reach the disk. Freed pages are zeroed, as the codec's original builds did.
    execDML(QStringLiteral("PRAGMA temp_store=MEMORY; PRAGMA secure_delete=ON;"));
}

int DbConnection::execDML(const QString& sql)
{
    return execStatements(session(), sql);
}

DbQuery DbConnection::execQuery(const QString& sql)
{
    return compileStatement(sql).execQuery();
}

// Throws when the query gives no row or no column, so an empty result is never read as 0.
int DbConnection::execScalar(const QString& sql)
{
    const DbQuery query = execQuery(sql);
    if (query.eof() || query.numFields() < 1) {
        throw DbException(DbException::kWrapperError, QStringLiteral("Invalid scalar query"));
    }
    return query.getIntField(0);
}

DbStatement DbConnection::compileStatement(const QString& sql)
{
    const std::shared_ptr<DbSession> current = session();
    // The session stays locked during prepare. The resulting handle keeps `current` alive for as
    // long as the statement exists.
    const DbSessionLock lock(current);
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(lock.db(), sql.toUtf8().constData(), -1, &statement, nullptr);
    if (result != SQLITE_OK) {
        lock.fail(result);
    }
    if (statement == nullptr) {
        throwWrapperError("Null Virtual Machine pointer");
    }
    return DbStatement(std::make_shared<DbStatementHandle>(current, statement));
}

bool DbConnection::tableExists(const QString& name)
{
    // COLLATE NOCASE matches the case-insensitive way SQLite compares table names.
    DbStatement statement = compileStatement(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    statement.bind(1, name);
    const DbQuery query = statement.execQuery();
    return !query.eof() && query.getIntField(0) > 0;
}
