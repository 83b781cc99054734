/*
 * Holds the table of top-level commands that main searches by name, each pairing a command word
 * with its usage text and the function run for it. The vector is a function-local static, built on
 * the first call and shared afterwards, and its order is also the order of the --help listing.
 */
#include "commands.h"
#include "cli.h"
#include "usages.h"

const std::vector<CliCommand>& cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {QStringLiteral("db"), CliUsage::Db, runDb},
        {QStringLiteral("ecg"), CliUsage::Ecg, runEcg},
        {QStringLiteral("settings"), CliUsage::Settings, runSettings},
        {QStringLiteral("login"), CliUsage::Login, runLogin},
        {QStringLiteral("register"), CliUsage::Register, runRegister},
        {QStringLiteral("user"), CliUsage::User, runUser},
        {QStringLiteral("recorder"), CliUsage::Recorder, runRecorderFiles},
        {QStringLiteral("import"), CliUsage::Import, runImport},
        {QStringLiteral("catalogue"), CliUsage::Catalogue, runCatalogue},
        {QStringLiteral("remote"), CliUsage::Remote, runRemote},
        {QStringLiteral("reports"), CliUsage::Reports, runReports},
        {QStringLiteral("report"), CliUsage::Report, runReport},
        {QStringLiteral("upload"), CliUsage::Upload, runUpload},
        {QStringLiteral("download"), CliUsage::Download, runDownload},
    };
    return commands;
}
