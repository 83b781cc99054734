#pragma once

#include "cli.h"

#include <optional>

// One entry point per command group; each lives in its own cmd_<group>.cpp.

int runDb(CliContext& context, QStringList args);
int runEcg(CliContext& context, QStringList args);
// "ecg beats|trend|quality": the local analysis of a recording; std::nullopt for another subcommand.
std::optional<int> runEcgAnalysis(CliContext& context, const QString& sub, QStringList args);
int runSettings(CliContext& context, QStringList args);
int runLogin(CliContext& context, QStringList args);
int runRegister(CliContext& context, QStringList args);
int runUser(CliContext& context, QStringList args);
int runRecorder(CliContext& context, QStringList args);
int runRemote(CliContext& context, QStringList args);
int runReports(CliContext& context, QStringList args);
int runReport(CliContext& context, QStringList args);
// report pdf / report png, reached through runReport.
int runReportDocument(CliContext& context, QStringList args);
int runRecorderFiles(CliContext& context, QStringList args);
int runImport(CliContext& context, QStringList args);
int runCatalogue(CliContext& context, QStringList args);
int runUpload(CliContext& context, QStringList args);
int runDownload(CliContext& context, QStringList args);
