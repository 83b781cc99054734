#pragma once

#include "core/db/dbquery.h"
#include "core/db/dbstatement.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

struct DbSession;

// A thin object wrapper over one SQLite connection in serialized mode, safe to use from several
// threads. Every operation succeeds or throws DbException; statements before open() or after close()
// fail with 1000 "Database not open".
class DbConnection
{
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens (creating when missing) the file for reading and writing through the page codec; a file
    // that can only be opened read-only is refused with SQLITE_READONLY. An open connection is closed first.
    void open(const QString& path);
    void close();
    bool isOpen() const;
    // Applied now and at every later open; 60000 ms until set.
    void setBusyTimeout(int ms);
    // Keys the page codec with the passphrase bytes (at most 32 count; empty means no encryption).
    // A non-empty file whose page 1 was not encrypted with this key (wrong key, a plain database, not
    // a database) is refused with SQLITE_NOTADB, and the connection is closed before any statement
    // can read or write the file.
    void key(const QByteArray& key);

    // A complete statement text without parameters (several statements separated by ';' run in
    // order); returns the rows changed by the last one.
    int execDML(const QString& sql);
    DbQuery execQuery(const QString& sql);
    // The integer in the first column of the first row.
    int execScalar(const QString& sql);
    // The first statement of sql.
    DbStatement compileStatement(const QString& sql);
    // Table names compare without regard to ASCII case, as in SQL.
    bool tableExists(const QString& name);

private:
    friend class DbTransaction;
    std::shared_ptr<DbSession> session() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<DbSession> m_session;
    int m_busyTimeoutMs = 60000;
};
