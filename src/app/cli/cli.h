#pragma once

#include "core/data/subjectinfo.h"

#include <QJsonArray>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <vector>

// Shared conventions of movira-cli: exit 0 on success, 1 when the operation failed (its user text on
// stderr), 2 on a usage error; lists one tab-separated row per line or a JSON array with --json.
namespace CliExit {
constexpr int Ok = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;
} // namespace CliExit

struct CliContext
{
    QString programDir;
    QTextStream& out;
    QTextStream& err;
};

using CliRun = int (*)(CliContext& context, QStringList args);

struct CliCommand
{
    QString name;
    QString usage;
    CliRun run;
};

const std::vector<CliCommand>& cliCommands();

int usageError(CliContext& context, const QString& usage);
// The text, followed by what was wrong with the service's last reply that an operation could not use.
QString withReplyProblem(const QString& text);
// Prints withReplyProblem(text) on stderr; CliExit::Failed.
int operationFailed(CliContext& context, const QString& text);
// A failure about one file or folder, named first: "PATH: text".
int fileFailed(CliContext& context, const QString& path, const QString& text);
// A failure reading the identity file of the recorder at root.
int identityFileFailed(CliContext& context, const QString& root, const QString& text);

// Removes a flag from args; true when it was there.
bool takeFlag(QStringList& args, const QString& flag);
// Removes "--name VALUE" from args and returns VALUE; std::nullopt when absent. A name without a value
// is left in args so that the caller reports a usage error.
std::optional<QString> takeOption(QStringList& args, const QString& name);
// Removes the "--subject-*" options (name, age, location, telephone, service type, sex, identity card,
// remarks) from args; `given` tells whether any of them was there.
SubjectInfo takeSubject(QStringList& args, bool* given = nullptr);

void printRow(CliContext& context, const QStringList& cells);
void printJson(CliContext& context, const QJsonArray& rows);
void printJson(CliContext& context, const QJsonObject& object);

// A secret (password) is never taken from argv: one line from stdin, without echo on a terminal.
QString readSecretLine(CliContext& context, const QString& prompt);

// Progress of long work: whole percentages on stderr.
void printProgress(CliContext& context, int percent);
