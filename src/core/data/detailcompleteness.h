#pragma once

#include <QStringList>

class UserInformation;

// How complete an account's details are, as the registration success dialog shows it: the share of
// the six details (name, identity-card number, telephone, e-mail, city, address) that are filled in,
// in whole percent rounded down (0, 16, 33, 50, 66, 83 or 100).
namespace DetailCompleteness {

int percent(const QStringList& details);
int ofUser(const UserInformation& user);

} // namespace DetailCompleteness
