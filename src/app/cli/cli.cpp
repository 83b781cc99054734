/*
 * Shared helpers for the command functions: parsing that removes what it consumes from args,
 * output of rows and JSON on the context's out stream, and failure reports on its err stream that
 * return the matching exit code. Because the take helpers change args in place, a command takes
 * its flags and options first and treats anything left over as a usage error. The failure helpers
 * chain: identityFileFailed builds a path for fileFailed, which prefixes it to the text for
 * operationFailed, which appends the reply problem.
 */
#include "cli.h"

#include "core/recorder/recorderidentity.h"
#include "core/service/replyproblem.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

int usageError(CliContext& context, const QString& usage)
{
    context.err << "usage: movira-cli [--program-dir DIR] " << usage << Qt::endl;
    // Returned so that a command can end with return usageError(...).
    return CliExit::Usage;
}

QString withReplyProblem(const QString& text)
{
    // The user text of a broken reply ("远程服务器处理错误") does not say which reply or what was wrong.
    const QString problem = ReplyProblem::last();
    // Left unchanged when there is no problem text or the text already holds it, so the detail is
    // never printed twice.
    if (problem.isEmpty() || text.contains(problem)) {
        return text;
    }
    // An empty text becomes the problem alone; "login failed" with problem "bad field" gives
    // "login failed: bad field".
    return text.isEmpty() ? problem : text + QStringLiteral(": ") + problem;
}

int operationFailed(CliContext& context, const QString& text)
{
    context.err << withReplyProblem(text) << Qt::endl;
    return CliExit::Failed;
}

int fileFailed(CliContext& context, const QString& path, const QString& text)
{
    return operationFailed(context, path + QStringLiteral(": ") + text);
}

int identityFileFailed(CliContext& context, const QString& root, const QString& text)
{
    return fileFailed(context, QDir(root).filePath(RecorderIdentity::configFileName()), text);
}

bool takeFlag(QStringList& args, const QString& flag)
{
    // removeAll drops every occurrence, so a flag given twice still counts once.
    return args.removeAll(flag) > 0;
}

std::optional<QString> takeOption(QStringList& args, const QString& name)
{
    const qsizetype at = args.indexOf(name);
    // Only the first occurrence is taken; a name in last place has no value, fails this check and
    // stays in args.
    if (at < 0 || at + 1 >= args.size()) {
        return std::nullopt;
    }
    const QString value = args.at(at + 1);
    // Removes the name and its value together: [a, --x, 5, b] becomes [a, b] and "5" is returned.
    args.remove(at, 2);
    return value;
}

SubjectInfo takeSubject(QStringList& args, bool* given)
{
    SubjectInfo subject;
    // Each option is paired with a pointer to the SubjectInfo member it sets, so one loop fills
    // all eight.
    const std::pair<const char*, QString SubjectInfo::*> fields[] = {
        {"--subject-name", &SubjectInfo::name},
        {"--subject-age", &SubjectInfo::age},
        {"--subject-location", &SubjectInfo::location},
        {"--subject-telephone", &SubjectInfo::telephone},
        {"--subject-service-type", &SubjectInfo::serviceType},
        {"--subject-sex", &SubjectInfo::sex},
        {"--subject-id-card", &SubjectInfo::idCard},
        {"--subject-remarks", &SubjectInfo::remarks}};
    bool any = false;
    for (const auto& [option, field] : fields) {
        if (const auto value = takeOption(args, QString::fromLatin1(option))) {
            subject.*field = *value;
            any = true;
        }
    }
    if (given)
        *given = any;
    return subject;
}

void printRow(CliContext& context, const QStringList& cells)
{
    context.out << cells.join(QLatin1Char('\t')) << '\n';
}

void printJson(CliContext& context, const QJsonArray& rows)
{
    context.out << QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented));
}

void printJson(CliContext& context, const QJsonObject& object)
{
    context.out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString readSecretLine(CliContext& context, const QString& prompt)
{
    // Echo is turned off only on a terminal; piped input is read as it is, without a prompt.
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        // The prompt goes to stderr so that stdout carries only the command's output.
        context.err << prompt << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // Ends the prompt line, since the typed newline was not echoed.
        context.err << Qt::endl;
    }
    // Drops a trailing carriage return so that a line ending in CRLF gives the same secret.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromStdString(line);
}

void printProgress(CliContext& context, int percent)
{
    context.err << percent << "%\n" << Qt::flush;
}
