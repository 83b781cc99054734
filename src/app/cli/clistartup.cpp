/*
 * Sets up process-wide state in a fixed order before a command runs, and closes the database after
 * it.
 */
#include "clistartup.h"

#include "core/common/ansiencoding.h"
#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/db/dbcontrol.h"
#include "core/service/serviceconfig.h"

#include <QDir>

QString cliDatabasePath()
{
    return ProgramPaths::instance().dataDir() + QStringLiteral("movira.db");
}

CliStartup::CliStartup(CliContext& context)
{
    // Made absolute with a trailing slash and written back into the context, so commands see the
    // same form.
    QString dir = QDir(context.programDir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    context.programDir = dir;
    ProgramPaths::instance().setProgramDir(dir);
    // Log::configure and cliDatabasePath take their directories from ProgramPaths, so it is set
    // first.
    Log::configure(ProgramPaths::instance().resourceDir(), ProgramPaths::instance().dataDir());
    AppSettings::instance().Read();
    ServiceConfig::instance().loadFromSettings();
    DbControl::DBInit(cliDatabasePath());
    AnsiEncoding::applyConfigured();
}

CliStartup::~CliStartup()
{
    // m_curl is destroyed after this body, so the database closes first.
    DbControl::DBDeInit();
}
