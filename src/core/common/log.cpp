#include "core/common/log.h"

#include "core/common/logdefaults.h"

#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <log4cxx/helpers/bytearrayinputstream.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

#include <cstring>

namespace Log {

namespace {

// Qt notices that arrived before logging was configured; written by configure().
struct HeldNotices
{
    QMutex mutex;
    bool configured = false;
    QStringList texts;
};

HeldNotices& heldNotices()
{
    static HeldNotices notices;
    return notices;
}

QtMessageHandler previousHandler = nullptr;

void configureBuiltIn()
{
    const char* text = kDefaultProperties;
    std::vector<unsigned char> bytes(text, text + std::strlen(text));
    log4cxx::helpers::Properties properties;
    properties.load(std::make_shared<log4cxx::helpers::ByteArrayInputStream>(bytes));
    log4cxx::PropertyConfigurator::configure(properties);
}

void writeQtNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    bool held = false;
    {
        HeldNotices& notices = heldNotices();
        const QMutexLocker lock(&notices.mutex);
        if (!notices.configured) {
            notices.texts.append(message);
            held = true;
        }
    }
    if (!held) {
        MLOG_DEBUG(message);
    }
    // Errors still reach the terminal: they tell why a command could not run.
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        previousHandler(type, context, message);
    }
}

} // namespace

bool configure(const QString& configDir, const QString& logDir)
{
    const QString propertiesFile = configDir + QStringLiteral("log4cxx.properties");
    const QFileInfo info(propertiesFile);
    const bool fromFile = info.isFile() && info.isReadable();
    qputenv("MOVIRA_LOG_DIR", logDir.toUtf8());
    qputenv("MOVIRA_PROGRAM_DIR", logDir.toUtf8());
    if (fromFile) {
        log4cxx::PropertyConfigurator::configure(log4cxx::File(propertiesFile.toStdString()));
    } else if (QFileInfo(logDir).isDir()) {
        // Only into a folder that exists: the file appender would create a missing one, and with it the
        // program directory that a mistyped path names.
        configureBuiltIn();
    }

    QStringList held;
    {
        HeldNotices& notices = heldNotices();
        const QMutexLocker lock(&notices.mutex);
        notices.configured = true;
        held.swap(notices.texts);
    }
    for (const QString& text : held) {
        MLOG_DEBUG(text);
    }
    return fromFile;
}

void captureQtMessages()
{
    previousHandler = qInstallMessageHandler(&writeQtNotice);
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
