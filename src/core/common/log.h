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

#define MLOG_INFO(text) ::Log::write(::log4cxx::Level::getInfo(), (text), LOG4CXX_LOCATION)
#define MLOG_DEBUG(text) ::Log::write(::log4cxx::Level::getDebug(), (text), LOG4CXX_LOCATION)
