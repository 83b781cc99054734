/*
 * Holds the current user as a shared pointer in function-local statics. Every access goes through
 * one mutex, and get hands out a copy of the pointer.
 */
#include "core/data/currentuser.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace CurrentUser {

namespace {

QMutex& userMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<UserInformation>& holder()
{
    static std::shared_ptr<UserInformation> user;
    return user;
}

} // namespace

std::shared_ptr<UserInformation> get()
{
    const QMutexLocker locker(&userMutex());
    return holder();
}

void set(std::shared_ptr<UserInformation> user)
{
    const QMutexLocker locker(&userMutex());
    holder() = std::move(user);
}

void release()
{
    set(nullptr);
}

QString userNumber()
{
    const std::shared_ptr<UserInformation> user = get();
    // A null pointer, as after release, gives an empty number.
    return user ? user->userNumber() : QString();
}

} // namespace CurrentUser
