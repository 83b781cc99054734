#include "clistartup.h"

#include "core/common/ansiencoding.h"
#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/db/dbcontrol.h"
#include "core/service/serviceconfig.h"

#include <QDir>

QString cliDatabasePath(const CliContext& context)
{
    return context.programDir + QStringLiteral("movira.db");
}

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
    ServiceConfig::instance().loadFromSettings();
    DbControl::DBInit(cliDatabasePath(context));
    AnsiEncoding::applyConfigured();
}

CliStartup::~CliStartup()
{
    DbControl::DBDeInit();
}
