/*
 * Writes and checks catalogue rows in LOCALDATAFILEINFO through prepared statements with
 * positional bindings; each function catches DbException, logs its code and returns false instead
 * of passing it on.
 */
#include "core/import/addrcdinfo.h"

#include "core/common/log.h"
#include "core/db/dbcontrol.h"

bool AddRcdInfo(const QString& fileName, const DATA_HEAD& head, const QString& path, const QString& personName,
                qint64 size, const QString& recorderNumber, const QString& userNumber)
{
    try {
        // The two datetime(?, 'unixepoch', 'localtime') columns turn the header's epoch seconds
        // into local-time text in SQLite.
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("INSERT INTO LOCALDATAFILEINFO VALUES(?,?,?,?,?,datetime(?, 'unixepoch', 'localtime'),"
                           "datetime(?, 'unixepoch', 'localtime'),?,?,?);"));
        statement.bind(1, fileName);
        statement.bind(2, recorderNumber);
        // toInt() gives 0 for text that is not a number, so such a user is stored as 0.
        statement.bind(3, userNumber.toInt());
        statement.bind(4, 3000);
        statement.bind(5, static_cast<int>(size));
        statement.bind(6, head.startTime());
        statement.bind(7, head.endTime());
        statement.bind(8, 0);
        statement.bind(9, path);
        statement.bind(10, personName);
        statement.execDML();
        return true;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("添加数据文件记录信息错误:%1").arg(e.code()));
        return false;
    }
}

bool RcdInfoExists(const QString& fileName, const QString& recorderNumber, const QString& userNumber)
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO WHERE c_filename=? AND c_prono=? AND i_userid=?;"));
        statement.bind(1, fileName);
        statement.bind(2, recorderNumber);
        // Converted the same way as in AddRcdInfo, so a row stored with user 0 matches here too.
        statement.bind(3, userNumber.toInt());
        DbQuery query = statement.execQuery();
        // A count above zero means a match; an empty result counts as none.
        return !query.eof() && query.getIntField(0) > 0;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询数据文件记录信息错误:%1").arg(e.code()));
        return false;
    }
}
