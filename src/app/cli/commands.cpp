#include "cli.h"
#include "commands.h"

const std::vector<CliCommand>& cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {QStringLiteral("ecg"),
         QStringLiteral("ecg png FILE OUT.png [--at SECONDS] [--zoom STEP] [--size WxH] | ecg info FILE [--json] | "
                        "ecg samples FILE --lead NAME [--raw] [--from I] [--count N]"),
         runEcg},
        {QStringLiteral("settings"), QStringLiteral("settings get SECTION KEY | settings set SECTION KEY VALUE"),
         runSettings},
    };
    return commands;
}
