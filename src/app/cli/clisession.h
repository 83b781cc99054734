#pragma once

#include "cli.h"

#include "core/data/userinformation.h"

#include <memory>

// Commands that need the service log in the way the desktop program does at start-up: automatic login
// of the default user of the login history (made by "login USER --remember --auto"). Null after
// printing the reason on stderr.
std::shared_ptr<UserInformation> cliAutoLogin(CliContext& context);

// A time option "yyyy-MM-dd HH:mm:ss" (local time) as seconds since 1970; 0 when absent, std::nullopt
// when malformed.
std::optional<qint64> cliTimeOption(QStringList& args, const QString& name);
