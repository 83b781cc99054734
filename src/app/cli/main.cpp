#include "cli.h"
#include "clierrordevice.h"
#include "clistartup.h"

#include "core/common/log.h"
#include "core/service/replyproblem.h"

#include <QGuiApplication>

namespace {

void printUsage(QTextStream& stream)
{
    stream << "usage: movira-cli [--program-dir DIR] COMMAND [ARGS]\n\ncommands:\n";
    for (const CliCommand& command : cliCommands()) {
        stream << "  " << command.usage << '\n';
    }
    stream.flush();
}

int usageFailed(CliContext& context)
{
    printUsage(context.err);
    return CliExit::Usage;
}

bool asksForHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") || argument == QLatin1String("help");
}

} // namespace

int main(int argc, char** argv)
{
    // The tool never opens a window; the offscreen platform still gives it fonts for painting (PNG export).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt's notices (a missing runtime folder, font warnings) belong in the log, not among a command's output.
    Log::captureQtMessages();
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    CliErrorDevice errDevice;
    QTextStream err(&errDevice);
    QStringList args = app.arguments().mid(1);

    CliContext context{ProgramPaths::executableDir(), out, err};
    if (args.value(0) == QStringLiteral("--program-dir")) {
        if (args.size() < 2) {
            return usageFailed(context);
        }
        context.programDir = args.at(1);
        args.remove(0, 2);
    }
    if (args.isEmpty()) {
        return usageFailed(context);
    }
    const QString name = args.takeFirst();
    if (asksForHelp(name)) {
        printUsage(context.out);
        return CliExit::Ok;
    }
    for (const CliCommand& command : cliCommands()) {
        if (command.name == name) {
            const CliStartup startup(context);
            const int exit = command.run(context, args);
            err.flush();
            if (exit == CliExit::Failed && !errDevice.written()) {
                // Every failure names its cause; one that reached here silent gets at least the last
                // reply found wanting.
                const QString problem = ReplyProblem::last();
                err << name << " failed" << (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem)
                    << Qt::endl;
            }
            return exit;
        }
    }
    context.err << "unknown command: " << name << '\n';
    return usageFailed(context);
}
