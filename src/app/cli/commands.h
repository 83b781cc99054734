#pragma once

#include "cli.h"

// One entry point per command group; each lives in its own cmd_<group>.cpp.

int runSettings(CliContext& context, QStringList args);
int runRecorder(CliContext& context, QStringList args);
int runImport(CliContext& context, QStringList args);
int runCatalogue(CliContext& context, QStringList args);
