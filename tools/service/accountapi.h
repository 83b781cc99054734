#pragma once

#include "httpserver.h"
#include "servicestore.h"

// The account operations: register, login, user details, password, recorder binding, owner of a
// recorder, task counters.
class AccountApi
{
public:
    explicit AccountApi(ServiceStore& store);

    HttpResponse userRegister(const HttpRequest& request);
    HttpResponse userLogin(const HttpRequest& request);
    HttpResponse userQuery(const HttpRequest& request, qint64 account);
    HttpResponse passwordModify(const HttpRequest& request, qint64 account);
    HttpResponse userModify(const HttpRequest& request, qint64 account);
    HttpResponse equipmentQuery(const HttpRequest& request);
    HttpResponse taskQuery(qint64 account);

private:
    ServiceStore& m_store;
};
