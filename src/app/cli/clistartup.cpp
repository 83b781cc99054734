#include "clistartup.h"

#include "core/common/ansiencoding.h"
#include "core/common/appsettings.h"
#include "core/common/dbcontrol.h"
#include "core/common/log.h"
#include "core/service/serviceconfig.h"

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
    ServiceConfig::instance().loadFromSettings();
    DbControl::DBInit(dir + QStringLiteral("movira.db"));
    AnsiEncoding::applyConfigured();
}

CliStartup::~CliStartup()
{
    DbControl::DBDeInit();
}
