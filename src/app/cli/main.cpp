#include "cli.h"
#include "clistartup.h"

#include <QGuiApplication>

namespace {

int printUsage(CliContext& context)
{
    context.err << "usage: movira-cli [--program-dir DIR] COMMAND [ARGS]\n\ncommands:\n";
    for (const CliCommand& command : cliCommands()) {
        context.err << "  " << command.usage << '\n';
    }
    context.err.flush();
    return CliExit::Usage;
}

} // namespace

int main(int argc, char** argv)
{
    // The tool never opens a window; the offscreen platform still gives it fonts for painting (PNG export).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);

    CliContext context{ProgramPaths::executableDir(), out, err};
    if (args.value(0) == QStringLiteral("--program-dir")) {
        if (args.size() < 2) {
            return printUsage(context);
        }
        context.programDir = args.at(1);
        args.remove(0, 2);
    }
    if (args.isEmpty()) {
        return printUsage(context);
    }
    const QString name = args.takeFirst();
    for (const CliCommand& command : cliCommands()) {
        if (command.name == name) {
            const CliStartup startup(context);
            return command.run(context, args);
        }
    }
    return printUsage(context);
}
