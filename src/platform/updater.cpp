/*
 * Builds the two file names with the platform's executable suffix and runs one update step: a
 * waiting copy, when present, is copied over the updater, then the updater is started and awaited.
 */
#include "platform/updater.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace Updater {

namespace {
#ifdef Q_OS_WIN
const QString ExeSuffix = QStringLiteral(".exe");
#else
const QString ExeSuffix;
#endif
} // namespace

QString waitingCopyName()
{
    return QStringLiteral("update.bak") + ExeSuffix;
}

QString updaterName()
{
    return QStringLiteral("updatesoft") + ExeSuffix;
}

bool runUpdateStep(const QString& programDir)
{
    const QString waiting = programDir + waitingCopyName();
    const QString updater = programDir + updaterName();
    if (QFileInfo(waiting).isFile()) {
        QFile::remove(updater);
        QFile::copy(waiting, updater); // the copy keeps the waiting copy's permissions
    }
    const QFileInfo info(updater);
    // If removing or copying failed and left no updater file here, the step returns false without
    // starting anything.
    if (!info.isFile() || !info.isExecutable()) {
        return false;
    }
    QProcess process;
    process.setProgram(updater);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        return false;
    }
    // There is no time limit and no exit status check, so true means only that the updater
    // started.
    process.waitForFinished(-1);
    return true;
}

} // namespace Updater
