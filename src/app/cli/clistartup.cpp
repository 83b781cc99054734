#include "clistartup.h"

#include "core/common/appsettings.h"
#include "core/common/dbcontrol.h"
#include "core/common/log.h"
#include "core/common/textcodec.h"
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
    // Texts the recorder writes (file names, header and identity texts) are UTF-8 unless the
    // configuration names the recorder's encoding.
    TextCodec::setEncoding(AppSettings::ReadValue(QStringLiteral("DEFAULT"), QStringLiteral("AnsiEncoding")));
}

CliStartup::~CliStartup()
{
    DbControl::DBDeInit();
}
