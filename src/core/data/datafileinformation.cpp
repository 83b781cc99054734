/*
 * Reads and writes this recording's row in LOCALDATAFILEINFO through compiled statements with
 * bound values. The row is identified by file name, device number and the user number passed in.
 * Every database operation catches DbException, logs its code and reports 0. IsDownLoadOver ends
 * in CheckLocalValid, so asking whether a download is done may also delete a row whose local file
 * is gone.
 */
#include "core/data/datafileinformation.h"

#include "core/common/localtimetext.h"
#include "core/common/log.h"
#include "core/db/dbcontrol.h"

#include <QFileInfo>

QString DataFileInformation::SizeText() const
{
    // The thresholds are strict: 1024 bytes prints "1024 Bit", and 2097152 prints "2.00 MB".
    if (m_size > 1048576) {
        return QString::asprintf("%.2f MB", m_size / 1024.0 / 1024.0);
    }
    if (m_size > 1024) {
        return QString::asprintf("%.2f KB", m_size / 1024.0);
    }
    return QString::asprintf("%d Bit", static_cast<int>(m_size));
}

qint64 DataFileInformation::StartInstant() const
{
    return LocalTimeTextSeconds(m_startTime);
}

int DataFileInformation::InsertFileInfo(const QString& userNumber) const
{
    try {
        // Ten values in the table's column order. The start and stop instants are epoch seconds,
        // which SQLite turns into local date-time text.
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("INSERT INTO LOCALDATAFILEINFO VALUES(?,?,?,?,?,datetime(?, 'unixepoch', 'localtime'),"
                           "datetime(?, 'unixepoch', 'localtime'),?,?,?);"));
        statement.bind(1, m_fileName);
        statement.bind(2, m_deviceNumber);
        statement.bind(3, userNumber);
        // Type 3000 is the type the upload list filters on; status 5 marks the row as downloaded.
        statement.bind(4, 3000);
        statement.bind(5, static_cast<int>(m_size));
        statement.bind(6, static_cast<int>(StartInstant()));
        statement.bind(7, static_cast<int>(StopInstant()));
        statement.bind(8, 5);
        statement.bind(9, m_localPath);
        statement.bind(10, m_personName);
        statement.execDML();
        return 1;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("添加数据文件记录信息错误:%1").arg(e.code()));
        return 0;
    }
}

int DataFileInformation::UpDateLoadStatus(int status, const QString& namePrefix, const QString& userNumber) const
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("UPDATE LOCALDATAFILEINFO SET i_istatus=?,c_filename=?  WHERE c_filename =? AND c_prono=? "
                           "AND i_userid=?;"));
        statement.bind(1, status);
        // Status and name change in one statement, matched on the old name: with the prefix "x_",
        // a file "a.dat" becomes "x_a.dat".
        statement.bind(2, namePrefix + m_fileName);
        statement.bind(3, m_fileName);
        statement.bind(4, m_deviceNumber);
        statement.bind(5, userNumber);
        statement.execDML();
        return 1;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("修改数据传输状态失败:%1").arg(e.code()));
        return 0;
    }
}

int DataFileInformation::CheckLocalValid(const QString& userNumber) const
{
    // An empty path counts as missing, so that row is deleted too.
    if (!m_localPath.isEmpty() && QFileInfo::exists(m_localPath)) {
        return 1;
    }
    try {
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("DELETE FROM LOCALDATAFILEINFO WHERE c_filename=? AND c_prono=? AND i_userid=?;"));
        statement.bind(1, m_fileName);
        statement.bind(2, m_deviceNumber);
        statement.bind(3, userNumber);
        statement.execDML();
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询下载用户数据记录错误:%1").arg(e.code()));
    }
    // Returns 0 whether or not the delete succeeded.
    return 0;
}

int DataFileInformation::IsDownLoadOver(const QString& userNumber) const
{
    try {
        // Rows in state 4 are ignored here, as the upload list ignores them.
        DbStatement statement = DbControl::connection().compileStatement(QStringLiteral(
            "SELECT * FROM LOCALDATAFILEINFO WHERE c_filename=? AND c_prono=? AND i_userid=? AND i_istatus <> 4;"));
        statement.bind(1, m_fileName);
        statement.bind(2, m_deviceNumber);
        statement.bind(3, userNumber);
        if (statement.execQuery().eof()) {
            return 0;
        }
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询下载用户数据记录错误:%1").arg(e.code()));
        return 0;
    }
    return CheckLocalValid(userNumber);
}
