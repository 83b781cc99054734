#include "core/common/log.h"

#include <QFileInfo>

#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

namespace Log {

bool configure(const QString& programDir)
{
    const QString propertiesFile = programDir + QStringLiteral("log4cxx.properties");
    const QFileInfo info(propertiesFile);
    if (!info.isFile() || !info.isReadable()) {
        return false;
    }
    qputenv("MOVIRA_PROGRAM_DIR", programDir.toUtf8());
    log4cxx::PropertyConfigurator::configure(log4cxx::File(propertiesFile.toStdString()));
    return true;
}

void write(const log4cxx::LevelPtr& level, const QString& text, const log4cxx::spi::LocationInfo& location)
{
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    if (!root->isEnabledFor(level)) {
        return;
    }
    // The build's LogString is UTF-8, so the text goes in as it is, whatever LANG says.
    root->forcedLogLS(level, text.toStdString(), location);
}

} // namespace Log
