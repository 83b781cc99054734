#pragma once

#include <QString>

#include <log4cxx/level.h>
#include <log4cxx/spi/location/locationinfo.h>

// The program's one logger is log4cxx's root logger, configured from "log4cxx.properties".
// Progress lines go out at INFO, failures at DEBUG; every line carries the source file (relative to the
// repository root), the function and the line, which the pattern of the shipped properties prints.
namespace Log {

// Property-file configuration from programDir + "log4cxx.properties". The file may name its log files
// relative to ${MOVIRA_PROGRAM_DIR}, which is set to programDir first. A missing or unreadable file leaves
// logging unconfigured (returns false).
bool configure(const QString& programDir);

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
