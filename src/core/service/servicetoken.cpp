/*
 * One function-local static instance holds the token; value, isSet and replace each take the same
 * mutex, and clear is replace with an empty string, so isSet turns false.
 */
#include "core/service/servicetoken.h"

#include <QMutexLocker>

ServiceToken& ServiceToken::instance()
{
    static ServiceToken token;
    return token;
}

QString ServiceToken::value() const
{
    const QMutexLocker locker(&m_mutex);
    return m_token;
}

bool ServiceToken::isSet() const
{
    const QMutexLocker locker(&m_mutex);
    return !m_token.isEmpty();
}

void ServiceToken::replace(const QString& token)
{
    const QMutexLocker locker(&m_mutex);
    m_token = token;
}

void ServiceToken::clear()
{
    replace(QString());
}
