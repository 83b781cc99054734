/*
 * Reads and writes the login history table through the connection DbControl hands out. Each
 * operation runs in its own try block, so a DbException is logged with its code and becomes that
 * operation's failure value. recordLogin updates or inserts inside one transaction; defaultUser,
 * entries and removeUser read or delete rows, and clearDefault drops the default mark. Columns
 * read by index follow the insert order: user id, password, default flag, save-password flag,
 * auto-login flag, last login time.
 */
#include "core/data/loginhistory.h"

#include "core/common/lenientint.h"
#include "core/common/log.h"
#include "core/db/dbcontrol.h"
#include "core/db/dbtransaction.h"

namespace LoginHistory {

namespace {

// A password field of the history holds a 64-digit digest at most.
constexpr int kPasswordLength = 64;

} // namespace

void recordLogin(const QString& userNumber, const QString& password, int autoLogin, int savePassword)
{
    DbConnection& db = DbControl::connection();
    // Any autoLogin value other than 1 stores the row as not default.
    const int isDefault = autoLogin == 1 ? 1 : 0;
    // Rows are keyed by the numeric user id, so the text user number is turned into an integer
    // once and bound as such in both statements.
    const int userId = LenientToInt(userNumber);
    try {
        // Other threads' statements wait until it ends, so a rollback cannot take their writes with it.
        DbTransaction transaction(db);
        // Clearing every current default first leaves this row as the only one marked default once
        // the update or insert below gives it the mark.
        if (autoLogin == 1) {
            db.execDML(
                QStringLiteral("UPDATE loginuser SET i_isdefaultuser=0,i_isautologin=0 where i_isdefaultuser=1;"));
        }
        DbStatement update = db.compileStatement(
            QStringLiteral("UPDATE loginuser SET c_password=?,i_isdefaultuser=?,i_issavepasswd=?,i_isautologin=?,"
                           "t_lastlogintime=datetime('now','localtime') where i_userid=?;"));
        update.bind(1, password);
        update.bind(2, isDefault);
        update.bind(3, savePassword);
        update.bind(4, autoLogin);
        update.bind(5, userId);
        // No row changed, so this user has no history row yet; one is inserted with the same
        // values in table column order.
        if (update.execDML() == 0) {
            DbStatement insert = db.compileStatement(
                QStringLiteral("INSERT INTO loginuser values(?, ?, ?, ?, ?, datetime('now','localtime'))"));
            insert.bind(1, userId);
            insert.bind(2, password);
            insert.bind(3, isDefault);
            insert.bind(4, savePassword);
            insert.bind(5, autoLogin);
            insert.execDML();
        }
        // Nothing is kept unless commit is reached; an exception from any statement above skips
        // it.
        transaction.commit();
    } catch (const DbException& e) {
        // The transaction was rolled back as it went out of scope.
        MLOG_DEBUG(QStringLiteral("更新登录用户记录信息错误:%1").arg(e.code()));
    }
}

Lookup defaultUser(DefaultUser& user)
{
    try {
        DbQuery query =
            DbControl::connection().execQuery(QStringLiteral("SELECT * FROM LOGINUSER WHERE i_isdefaultuser = 1"));
        if (query.eof()) {
            return Lookup::None;
        }
        // The user id is stored as an integer and handed back as its decimal text.
        user.userNumber = QString::number(query.getIntField(0));
        user.password = query.getStringField(1);
        return Lookup::Found;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询查询默认登录用户信息错误:%1").arg(e.code()));
        return Lookup::Failed;
    }
}

void clearDefault()
{
    try {
        DbControl::connection().execDML(
            QStringLiteral("UPDATE loginuser set i_isdefaultuser=0,i_isautologin=0 where i_isdefaultuser=1;"));
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询查询默认登录用户信息错误:%1").arg(e.code()));
    }
}

bool entries(QList<Entry>& entries)
{
    MLOG_INFO(QStringLiteral("查找用户登录记录信息"));
    try {
        DbQuery query = DbControl::connection().execQuery(
            QStringLiteral("SELECT * FROM loginuser order by i_isdefaultuser desc,t_lastlogintime desc;"));
        // Rows are appended to the caller's list, which is not cleared first.
        for (; !query.eof(); query.nextRow()) {
            Entry entry;
            entry.userNumber = query.getIntField(0);
            // Longer stored passwords are cut to the 64-character digest width.
            entry.password = query.getStringField(1).left(kPasswordLength);
            entry.isDefault = query.getIntField(2);
            entry.savePassword = query.getIntField(3);
            entry.autoLogin = query.getIntField(4);
            entries.append(entry);
        }
        return true;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询用户登录记录信息错误:%1").arg(e.code()));
        return false;
    }
}

bool removeUser(const QString& userNumber)
{
    try {
        DbStatement statement =
            DbControl::connection().compileStatement(QStringLiteral("DELETE FROM loginuser WHERE  i_userid=?;"));
        statement.bind(1, userNumber);
        statement.execDML();
        return true;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("删除用户数据记录错误:%1").arg(e.code()));
        return false;
    }
}

} // namespace LoginHistory
