#include "clistartup.h"

#include "core/common/appsettings.h"
#include "core/common/log.h"

#include <QDir>

CliStartup::CliStartup(CliContext& context)
{
    QString dir = QDir(context.programDir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    context.programDir = dir;
    ProgramPaths::instance().setProgramDir(dir);
    Log::configure(dir);
    AppSettings::instance().Read();
}

CliStartup::~CliStartup() = default;
