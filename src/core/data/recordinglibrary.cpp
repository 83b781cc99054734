/*
 * Reads one user's catalogue rows newest first, capped at MaxRows, using CatalogueRow for both the
 * column list and the row decoding so the two stay in step. Any database error yields no list
 * rather than a partial one.
 */
#include "core/data/recordinglibrary.h"

#include "core/common/log.h"
#include "core/data/cataloguerow.h"
#include "core/db/dbcontrol.h"

namespace RecordingLibrary {

std::optional<QList<DataFileInformation>> load(const QString& userNumber)
{
    const QString sql = QStringLiteral("SELECT ") + CatalogueRow::columns()
                        + QStringLiteral(" FROM LOCALDATAFILEINFO WHERE i_userid = ?1 AND i_istatus != 4"
                                         " ORDER BY t_starttime DESC LIMIT %1")
                              .arg(MaxRows);
    QList<DataFileInformation> records;
    try {
        DbStatement statement = DbControl::connection().compileStatement(sql);
        // The user number is bound as text to ?1, while the row limit is formatted into the SQL
        // itself.
        statement.bind(1, userNumber);
        for (DbQuery query = statement.execQuery(); !query.eof(); query.nextRow()) {
            records.append(CatalogueRow::read(query));
        }
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询本地数据记录错误:%1").arg(e.code()));
        return std::nullopt;
    }
    return records;
}

} // namespace RecordingLibrary
