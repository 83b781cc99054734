#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3;

// The service's own small SQLite access: one connection, statements with bound values only.
class SqliteDb
{
public:
    using Row = std::vector<QVariant>;

    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    bool open(const QString& path);
    QString lastError() const { return m_error; }

    // Runs one statement with its values bound to ?1, ?2, ...; false on an error.
    bool exec(const QString& sql, const QVariantList& values = {});
    // The rows of one query; std::nullopt on an error.
    std::optional<std::vector<Row>> query(const QString& sql, const QVariantList& values = {});
    qint64 lastInsertId() const;
    int changes() const;

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};
