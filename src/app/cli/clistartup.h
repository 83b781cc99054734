#pragma once

#include "cli.h"
#include "core/common/programpaths.h"
#include "core/service/curlglobal.h"

// The database the start-up opens: in the program directory, or in the user's data folder when the
// program directory is not writable.
QString cliDatabasePath();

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
