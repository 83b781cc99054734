#pragma once

#include "cli.h"

// One entry point per command group; each lives in its own cmd_<group>.cpp.

int runDb(CliContext& context, QStringList args);
int runSettings(CliContext& context, QStringList args);
