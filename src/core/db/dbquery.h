#pragma once

#include <QString>

#include <memory>

struct DbStatementHandle;

// The rows of one query, read forward. Columns are 0-based. Every call throws DbException on failure,
// also "Database not open" after the connection was closed. Destroying the query finalises a
// statement it owns alone and resets one it shares with a DbStatement.
class DbQuery
{
public:
    DbQuery(DbQuery&& other) noexcept = default;
    DbQuery& operator=(DbQuery&& other) noexcept;
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;
    ~DbQuery();

    bool eof() const;
    void nextRow();
    int numFields() const;
    int getIntField(int column, int nullValue = 0) const;
    qint64 getInt64Field(int column, qint64 nullValue = 0) const;
    QString getStringField(int column, const QString& nullValue = QString()) const;
    bool fieldIsNull(int column) const;

private:
    friend class DbStatement;
    friend class DbConnection;
    DbQuery(std::shared_ptr<DbStatementHandle> statement, bool eof);

    void release();
    const DbStatementHandle& handle() const;
    int columnType(int column) const;

    std::shared_ptr<DbStatementHandle> m_statement;
    bool m_eof = true;
};
