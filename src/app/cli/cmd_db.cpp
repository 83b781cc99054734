/*
 * Reports every user table of the local database with its row count, as tab rows or as a JSON
 * array. runDb requires exactly the word check after the flags and needs an open connection.
 * countRows reads the table names from sqlite_master in rowid order, skipping SQLite's internal
 * tables, and then counts each table by its quoted name. A DbException while counting ends the
 * command as a failure on the database path, and no partial list is printed.
 */
#include "clistartup.h"
#include "commands.h"
#include "usages.h"

#include "core/db/dbcontrol.h"

#include <QJsonObject>

namespace {

struct TableCount
{
    QString table;
    int rows;
};

// Table names come from the file itself, so they are quoted as identifiers, never pasted bare.
QString quotedIdentifier(const QString& name)
{
    // Doubling each double quote keeps the name one identifier: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::vector<TableCount> countRows(DbConnection& db)
{
    QStringList tables;
    // The ESCAPE clause makes the underscore literal; without it, _ would match any character and
    // skip other tables starting with sqlite.
    DbQuery query = db.execQuery(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "ORDER BY rowid"));
    for (; !query.eof(); query.nextRow()) {
        tables << query.getStringField(0);
    }
    std::vector<TableCount> counts;
    for (const QString& table : tables) {
        const int rows = db.execScalar(QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table)));
        counts.push_back({table, rows});
    }
    return counts;
}

} // namespace

int runDb(CliContext& context, QStringList args)
{
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (args != QStringList{QStringLiteral("check")}) {
        return usageError(context, CliUsage::Db);
    }
    DbConnection& db = DbControl::connection();
    if (!db.isOpen()) {
        return fileFailed(context, cliDatabasePath(), DbControl::openError());
    }
    std::vector<TableCount> counts;
    // The whole count is inside the try, so a failure on any table discards the counts already
    // made.
    try {
        counts = countRows(db);
    } catch (const DbException& e) {
        return fileFailed(context, cliDatabasePath(), e.message());
    }
    if (json) {
        QJsonArray rows;
        for (const TableCount& count : counts) {
            rows.append(QJsonObject{{QStringLiteral("table"), count.table}, {QStringLiteral("rows"), count.rows}});
        }
        printJson(context, rows);
    } else {
        for (const TableCount& count : counts) {
            printRow(context, {count.table, QString::number(count.rows)});
        }
    }
    return CliExit::Ok;
}
