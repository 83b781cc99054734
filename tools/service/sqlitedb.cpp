/*
 * Wraps one sqlite3 connection. open sets a busy timeout, and query prepares a single statement
 * and binds QVariant values by position. query then steps through every row, converting each
 * column by the type SQLite stored, and on any failure it keeps SQLite's message for lastError.
 * exec is query with the rows thrown away, and the destructor closes the connection.
 */
#include "sqlitedb.h"

#include <sqlite3.h>

#include <memory>

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

} // namespace

SqliteDb::~SqliteDb()
{
    // sqlite3_close accepts a null handle. It also releases the handle that a failed
    // sqlite3_open_v2 still allocates.
    sqlite3_close(m_db);
}

bool SqliteDb::open(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // sqlite3_open_v2 sets the handle even on failure, so the message can be read from it.
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    // Another connection to the same file, such as the transfer store's, may hold a lock. Waits
    // are retried for up to 5000 ms before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(m_db, 5000);
    return true;
}

std::optional<std::vector<SqliteDb::Row>> SqliteDb::query(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement in sql is prepared; any text after it is not run.
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &raw, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    // Owning the statement finalizes it on every return path.
    const Statement statement(raw, &sqlite3_finalize);
    // Placeholders are 1-based, so values.at(0) binds ?1.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        if (value.isNull()) {
            sqlite3_bind_null(raw, i + 1);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(raw, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array dies at the
            // end of the branch.
            sqlite3_bind_blob(raw, i + 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(raw, i + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        }
    }
    std::vector<Row> rows;
    for (;;) {
        const int step = sqlite3_step(raw);
        if (step == SQLITE_DONE) {
            return rows;
        }
        // An error partway through throws away the rows already read.
        if (step != SQLITE_ROW) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return std::nullopt;
        }
        Row row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            switch (sqlite3_column_type(raw, column)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<qint64>(sqlite3_column_int64(raw, column)));
                break;
            case SQLITE_NULL:
                row.emplace_back();
                break;
            case SQLITE_BLOB:
                row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(raw, column)),
                                            sqlite3_column_bytes(raw, column)));
                break;
            // SQLITE_TEXT and SQLITE_FLOAT both land here, so a float column comes back as a
            // QString of its text form.
            default:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, column)),
                                                   sqlite3_column_bytes(raw, column)));
                break;
            }
        }
        rows.push_back(std::move(row));
    }
}

bool SqliteDb::exec(const QString& sql, const QVariantList& values)
{
    // Write statements return no rows, so success is simply query not giving std::nullopt.
    return query(sql, values).has_value();
}

qint64 SqliteDb::lastInsertId() const
{
    // Both values refer to the last statement run on this connection.
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDb::changes() const
{
    return sqlite3_changes(m_db);
}
