#pragma once

#include <QList>
#include <QString>

// The local login history (table loginuser of the program's database): one row per user number with
// the password as it was given to the login, and the default, save-password and auto-login flags. The
// default user is the one who last logged in with auto-login set; the program logs that user in at
// start-up. Every operation catches and logs its own database failures.
namespace LoginHistory {

// One row, as the login dialog offers it.
struct Entry
{
    int userNumber = 0;
    // At most 64 characters: a digest, or a password of the older scrambled form.
    QString password;
    int isDefault = 0;
    int savePassword = 0;
    int autoLogin = 0;
};

struct DefaultUser
{
    QString userNumber;
    QString password;
};

enum class Lookup
{
    Found,
    None,
    Failed
};

// Updates or inserts the row of a successful login in one transaction; a database failure is rolled
// back and logged ("更新登录用户记录信息错误:%d") and never fails the login.
void recordLogin(const QString& userNumber, const QString& password, int autoLogin, int savePassword);

// The first row marked default; Failed after a database error (logged).
Lookup defaultUser(DefaultUser& user);

// Clears the default and auto-login flags, so that a failed automatic login is not tried again.
void clearDefault();

// All rows, the default user first, then the most recent login first. False after a database error
// (logged "查询用户登录记录信息错误:%d"); entries then holds the rows read before it.
bool entries(QList<Entry>& entries);

// Deletes the row of the user number as typed (bound as text, so text that is not a number matches
// nothing). False after a database error (logged "删除用户数据记录错误:%d"); a number without a row is
// not an error.
bool removeUser(const QString& userNumber);

} // namespace LoginHistory
