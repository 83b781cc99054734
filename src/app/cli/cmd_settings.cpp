/*
 * Implements settings get and set over AppSettings and reports the settings file as refused
 * whenever FileRefusal gives a reason. get still prints the value when the file is refused. set
 * validates the section and key names, refuses to write to a refused file, then reads the value
 * back to confirm the write.
 */
#include "commands.h"
#include "usages.h"

#include "core/common/appsettings.h"
#include "core/common/profilefile.h"
#include "core/common/programpaths.h"

int runSettings(CliContext& context, QStringList args)
{
    const QString verb = args.value(0);
    // An empty refusal means the file is usable; the refused text is built up front but only
    // printed when a reason exists.
    const QString refusal = AppSettings::FileRefusal();
    const QString refused =
        QStringLiteral("settings file %1 refused: %2").arg(ProgramPaths::instance().configFile(), refusal);
    if (verb == QStringLiteral("get") && args.size() == 3) {
        // The value printed is then the empty one every reader gets, and the defaults apply.
        if (!refusal.isEmpty()) {
            context.err << refused << "; every value reads as empty and the defaults apply" << Qt::endl;
        }
        context.out << AppSettings::ReadValue(args.at(1), args.at(2)) << Qt::endl;
        return CliExit::Ok;
    }
    if (verb == QStringLiteral("set") && args.size() == 4) {
        // Names are checked before the refusal, so a bad name is a usage error even when the file
        // is refused.
        for (const QString& name : {args.at(1), args.at(2)}) {
            if (!ProfileFile::isValidName(name)) {
                context.err << "invalid section or key name (a line break, '[', ']' or '=' in it): " << name
                            << Qt::endl;
                return usageError(context, CliUsage::Settings);
            }
        }
        if (!refusal.isEmpty()) {
            return operationFailed(context, refused);
        }
        AppSettings::WriteValue(args.at(1), args.at(2), args.at(3));
        // The check expects ReadValue to return the first 259 characters of VALUE; any other
        // result is reported as a failed write.
        if (AppSettings::ReadValue(args.at(1), args.at(2)) != args.at(3).left(259)) {
            return operationFailed(context,
                                   QStringLiteral("Could not write %1").arg(ProgramPaths::instance().configFile()));
        }
        return CliExit::Ok;
    }
    return usageError(context, CliUsage::Settings);
}
