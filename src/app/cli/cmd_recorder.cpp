/*
 * Handles the recorder command group: "owner" is passed unchanged to runRecorder, while info and
 * sync-clock act on the files of a recorder mounted at ROOT. info asks RecorderIdentity for the
 * number, second value and acceptance and prints them as one row or a JSON object. sync-clock
 * writes the clock file through ClockFile.
 */
#include "commands.h"
#include "usages.h"

#include "core/recorder/clockfile.h"
#include "core/recorder/recorderidentity.h"

#include <QDir>
#include <QJsonObject>

// The recorder group: the files on a recorder here, the service's binding ("owner") in the account
// commands.
int runRecorderFiles(CliContext& context, QStringList args)
{
    // Checked before --json is taken, so runRecorder gets the whole argument list, flags included.
    if (args.value(0) == QLatin1String("owner")) {
        return runRecorder(context, args);
    }
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (args.size() != 2) {
        return usageError(context, CliUsage::Recorder);
    }
    const QString verb = args.at(0);
    const QString root = args.at(1);
    if (verb == QStringLiteral("info")) {
        QString number;
        QString second;
        QString message;
        const bool accepted = RecorderIdentity::IdentifyRecorder(root, number, second, message);
        // A non-empty message means the identity file could not be read, and it wins over every
        // other outcome.
        if (!message.isEmpty()) {
            return identityFileFailed(context, root, message);
        }
        // Only an empty number together with refusal counts as no identity; an unaccepted recorder
        // that has a number is still printed.
        if (number.isEmpty() && !accepted) {
            return fileFailed(context, root, QStringLiteral("no recorder identity file"));
        }
        if (json) {
            printJson(context, QJsonObject{{QStringLiteral("number"), number},
                                           {QStringLiteral("second"), second},
                                           {QStringLiteral("accepted"), accepted}});
        } else {
            printRow(context, {number, second, accepted ? QStringLiteral("accepted") : QStringLiteral("not accepted")});
        }
        // The identity is printed either way, but only an accepted recorder exits Ok.
        return accepted ? CliExit::Ok : CliExit::Failed;
    }
    if (verb == QStringLiteral("sync-clock")) {
        if (ClockFile::syncTime(root) != 1) {
            return fileFailed(context, QDir(root).filePath(ClockFile::fileName()), ClockFile::failureText());
        }
        context.out << ClockFile::successText() << Qt::endl;
        return CliExit::Ok;
    }
    return usageError(context, CliUsage::Recorder);
}
