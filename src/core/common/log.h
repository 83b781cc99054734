#pragma once

#include <QString>

#include <log4cxx/level.h>
#include <log4cxx/spi/location/locationinfo.h>

// The program's one logger is log4cxx's root logger, configured from "log4cxx.properties".
// Progress lines go out at INFO, failures at DEBUG; every line carries the source file (relative to the
// repository root), the function and the line, which the pattern of the shipped properties prints.
namespace Log {

// Property-file configuration from configDir + "log4cxx.properties". The file names its log files
// relative to ${MOVIRA_LOG_DIR}, which is set to logDir first (older files use ${MOVIRA_PROGRAM_DIR}, set to
// the same folder). A missing or unreadable file gives the configuration shipped with the program, built in,
// when logDir exists (returns false then).
bool configure(const QString& configDir, const QString& logDir);

// Sends Qt's own notices to the log instead of the terminal. Notices that come before configure() are
// held and written once logging is configured.
void captureQtMessages();

// Writes UTF-8 text independently of the C locale (log4cxx would decode narrow text with the locale).
void write(const log4cxx::LevelPtr& level, const QString& text, const log4cxx::spi::LocationInfo& location);

} // namespace Log

namespace Log {

// The build maps the repository root out of __FILE__; a compiler cache that compiles with paths relative
// to the build folder leaves "../" in front of them instead, which goes here.
constexpr const char* repositoryPath(const char* path)
{
    while (path[0] == '.' && path[1] == '.' && path[2] == '/') {
        path += 3;
    }
    return path;
}

} // namespace Log

#define MLOG_LOCATION                                                                                                  \
    ::log4cxx::spi::LocationInfo(::Log::repositoryPath(__FILE__),                                                      \
                                 ::log4cxx::spi::LocationInfo::calcShortFileName(__FILE__), __LOG4CXX_FUNC__,          \
                                 __LINE__)
#define MLOG_INFO(text) ::Log::write(::log4cxx::Level::getInfo(), (text), MLOG_LOCATION)
#define MLOG_DEBUG(text) ::Log::write(::log4cxx::Level::getDebug(), (text), MLOG_LOCATION)
