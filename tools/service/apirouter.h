#pragma once

#include "accountapi.h"
#include "dataapi.h"
#include "httpserver.h"
#include "servicestore.h"

// Maps the eleven /api/ paths to their operations and checks the token of every request that needs
// one: the token must be known, and a user number sent with it must be the token's own account.
class ApiRouter
{
public:
    explicit ApiRouter(ServiceStore& store);

    HttpResponse handle(const HttpRequest& request);
    DataApi& data() { return m_data; }
    AccountApi& accounts() { return m_accounts; }

private:
    ServiceStore& m_store;
    AccountApi m_accounts;
    DataApi m_data;
};
