#include "cli.h"
#include "commands.h"

const std::vector<CliCommand>& cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {QStringLiteral("settings"), QStringLiteral("settings get SECTION KEY | settings set SECTION KEY VALUE"),
         runSettings},
        {QStringLiteral("recorder"), QStringLiteral("recorder info ROOT [--json] | recorder sync-clock ROOT"),
         runRecorder},
        {QStringLiteral("import"), QStringLiteral("import ROOT --user N [--merge|--no-merge] [--yes] [--subject-name NAME ...]"),
         runImport},
        {QStringLiteral("catalogue"), QStringLiteral("catalogue list --user N [--page P] [--from T] [--to T] [--status S] [--json]"),
         runCatalogue},
    };
    return commands;
}
