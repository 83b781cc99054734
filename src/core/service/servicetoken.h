#pragma once

#include <QMutex>
#include <QString>

// The token of the last successful login, sent as "tk" with every request that needs one and in the
// header of every transfer connection. Written by a login on one thread, read by requests on others;
// the lock makes reading safe while a login replaces it.
class ServiceToken
{
public:
    static ServiceToken& instance();

    // Empty until the first successful login.
    QString value() const;
    bool isSet() const;
    void replace(const QString& token);
    // Forgets the token (a fresh process state, for tests of requests made before any login).
    void clear();

private:
    ServiceToken() = default;

    mutable QMutex m_mutex;
    QString m_token;
};
