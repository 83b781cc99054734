#pragma once

#include "apirouter.h"

#include <QString>

// A demo account with a bound recorder, a few registered recordings and their reports, for trying the
// program and for end-to-end tests. Seeding an already seeded store reuses the account.
struct DemoAccount
{
    QString userNumber;
    QString password;
    QString deviceNumber;
};

namespace DemoSeed {

std::optional<DemoAccount> seed(ServiceStore& store, ApiRouter& router);

} // namespace DemoSeed
