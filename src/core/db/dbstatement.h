#pragma once

#include "core/db/dbquery.h"

#include <QString>

#include <memory>

// A compiled statement with "?" or "?N" parameters, bound by 1-based index. Bindings stay until
// rebound; binding ends a run in progress, and each execution starts the statement from the beginning.
// Finalised on destruction (once a query obtained from it is gone too). Every call throws DbException
// on failure.
class DbStatement
{
public:
    DbStatement(DbStatement&& other) noexcept = default;
    DbStatement& operator=(DbStatement&& other) noexcept = default;
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;
    ~DbStatement();

    void bind(int index, const QString& value);
    void bind(int index, int value);
    // Sizes and file times that do not fit 32 bits.
    void bindInt64(int index, qint64 value);
    void bindNull(int index);
    // Runs to the end and returns the number of rows changed.
    int execDML();
    DbQuery execQuery();
    void reset();

private:
    friend class DbConnection;
    explicit DbStatement(std::shared_ptr<DbStatementHandle> statement);

    const DbStatementHandle& handle() const;

    std::shared_ptr<DbStatementHandle> m_statement;
};
