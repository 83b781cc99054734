/*
 * Adapts the logged-in account held by CurrentUser to the RecorderAccount interface: each query
 * reads CurrentUser afresh, so a login or logout between calls shows at once, and answers 0, an
 * empty string or no bind when nobody is logged in.
 */
#include "core/import/currentuseraccount.h"

#include "core/data/currentuser.h"

CurrentUserAccount::CurrentUserAccount(std::function<void(const QString& number)> startRecorderLogin)
    : m_startRecorderLogin(std::move(startRecorderLogin))
{
}

bool CurrentUserAccount::isLoggedIn() const
{
    return CurrentUser::get() != nullptr;
}

int CurrentUserAccount::userType() const
{
    const auto user = CurrentUser::get();
    return user ? user->userType() : 0;
}

QString CurrentUserAccount::userNumber() const
{
    return CurrentUser::userNumber();
}

QString CurrentUserAccount::boundDevice() const
{
    const auto user = CurrentUser::get();
    return user ? user->deviceNumber() : QString();
}

int CurrentUserAccount::equipmentBind(const QString& number, QString& message)
{
    const auto user = CurrentUser::get();
    if (!user) {
        return 0;
    }
    return user->equipmentBind(user->userNumber(), number, message);
}

void CurrentUserAccount::startRecorderLogin(const QString& number)
{
    // Without a callback the login request does nothing.
    if (m_startRecorderLogin) {
        m_startRecorderLogin(number);
    }
}
