#include "cli.h"
#include "commands.h"

const std::vector<CliCommand>& cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {QStringLiteral("db"), QStringLiteral("db check [--json]"), runDb},
        {QStringLiteral("ecg"),
         QStringLiteral("ecg png FILE OUT.png [--at SECONDS] [--zoom STEP] [--size WxH] | ecg info FILE [--json] | "
                        "ecg samples FILE --lead NAME [--raw] [--from I] [--count N]"),
         runEcg},
        {QStringLiteral("settings"), QStringLiteral("settings get SECTION KEY | settings set SECTION KEY VALUE"),
         runSettings},
        {QStringLiteral("login"), QStringLiteral("login USER [--remember] [--auto]   (password on stdin)"), runLogin},
        {QStringLiteral("register"),
         QStringLiteral("register --name N --id-card C --phone P --city C [--email E] [--address A]   (password on stdin)"),
         runRegister},
        {QStringLiteral("user"), QStringLiteral("user show [--json] | user modify [--name N] [--id-card C] [--phone P] "
                                                "[--email E] [--city C] [--address A] | user password | user bind DEVICE"),
         runUser},
        {QStringLiteral("recorder"),
         QStringLiteral("recorder info ROOT [--json] | recorder sync-clock ROOT | recorder owner DEVICE"),
         runRecorderFiles},
        {QStringLiteral("import"), QStringLiteral("import ROOT --user N [--merge|--no-merge] [--yes] [--subject-name NAME ...]"),
         runImport},
        {QStringLiteral("catalogue"), QStringLiteral("catalogue list --user N [--page P] [--from T] [--to T] [--status S] [--json]"),
         runCatalogue},
        {QStringLiteral("remote"), QStringLiteral("remote list [--page P] [--from TIME] [--to TIME] [--json]"), runRemote},
        {QStringLiteral("reports"),
         QStringLiteral("reports list [--page P] [--state 11|10|01] [--name N] [--phone P] [--from TIME] [--to TIME] [--json]"),
         runReports},
        {QStringLiteral("report"), QStringLiteral("report show DS [--json]"), runReport},
        {QStringLiteral("upload"),
         QStringLiteral("upload FILE-NAME --device D [--user N] | upload --all-pending [--user N]   "
                        "[--subject-name NAME] [--subject-age AGE] ... (the eight --subject-* texts of import)"),
         runUpload},
        {QStringLiteral("download"), QStringLiteral("download DS"), runDownload},
    };
    return commands;
}
