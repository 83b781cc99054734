#pragma once

#include "core/data/userinformation.h"

#include <memory>

// The process-wide reference to the account that last logged in successfully. Set by a login on the
// account worker, released by the main window at logout, read from any thread; readers get their own
// shared reference, so the object stays alive while they use it even if a new login replaces it.
namespace CurrentUser {

std::shared_ptr<UserInformation> get();
void set(std::shared_ptr<UserInformation> user);
void release();
// The logged-in user's number; empty when nobody is logged in.
QString userNumber();

} // namespace CurrentUser
