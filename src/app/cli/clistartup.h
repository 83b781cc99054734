#pragma once

#include "cli.h"
#include "core/common/programpaths.h"
#include "core/service/curlglobal.h"

// The program directory's database, which the start-up opens.
QString cliDatabasePath(const CliContext& context);

// What the command-line tool sets up before a command, the same way the desktop program starts:
// program directory, logging, configuration, database. Undone in reverse order on destruction.
class CliStartup
{
public:
    explicit CliStartup(CliContext& context);
    ~CliStartup();
    CliStartup(const CliStartup&) = delete;
    CliStartup& operator=(const CliStartup&) = delete;

private:
    // The HTTP library's process set-up, before any request thread exists.
    CurlGlobal m_curl;
};
