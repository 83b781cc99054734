/*
 * Starts the program with the program-dir option ahead of the caller's arguments, feeds it input
 * and collects its output once it exits.
 */
#include "clirun.h"

#include <QProcess>

int runCli(const QString& program, const QString& programDir, const QStringList& args, const QByteArray& input,
           QByteArray* out, QByteArray* err, int timeoutMs)
{
    QProcess cli;
    cli.start(program, QStringList{QStringLiteral("--program-dir"), programDir} + args);
    cli.write(input);
    // Closing stdin lets a program that reads to end of input finish.
    cli.closeWriteChannel();
    if (!cli.waitForFinished(timeoutMs)) {
        cli.kill();
        cli.waitForFinished();
        return -1;
    }
    if (out) {
        *out = cli.readAllStandardOutput();
    }
    if (err) {
        *err = cli.readAllStandardError();
    }
    return cli.exitCode();
}
