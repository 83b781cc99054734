/*
 * Keeps the program's folders in one locked singleton. setProgramDir derives the config, data and
 * resource folders from the program directory and stores all four together under one lock, and
 * each getter copies its value out under that lock. The configuration file path is set on its own.
 */
#include "core/common/programpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(const QString& dir)
{
    // An empty folder stays empty rather than becoming "/", the file system root.
    return dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString dir = withSlash(QStandardPaths::writableLocation(location)) + QStringLiteral("movira/");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

ProgramPaths& ProgramPaths::instance()
{
    static ProgramPaths paths;
    return paths;
}

QString ProgramPaths::programDir() const
{
    const QMutexLocker lock(&m_mutex);
    return m_programDir;
}

void ProgramPaths::setProgramDir(const QString& dir)
{
    // The folders are worked out before the lock is taken, since writableDirs may create folders.
    // All four are then stored under one lock, so a reader never sees a mix of old and new.
    const QString programDir = withSlash(dir);
    const WritableDirs writable = writableDirs(programDir);
    const QString resources = resourceDirFor(programDir);
    const QMutexLocker lock(&m_mutex);
    m_programDir = programDir;
    m_configDir = writable.config;
    m_dataDir = writable.data;
    m_resourceDir = resources;
}

QString ProgramPaths::configDir() const
{
    const QMutexLocker lock(&m_mutex);
    return m_configDir;
}

QString ProgramPaths::analysisCacheDir() const
{
    // Derived from configDir, so it follows whichever folder writableDirs chose.
    return configDir() + QStringLiteral("analysis-cache/");
}

QString ProgramPaths::dataDir() const
{
    const QMutexLocker lock(&m_mutex);
    return m_dataDir;
}

QString ProgramPaths::resourceDir() const
{
    const QMutexLocker lock(&m_mutex);
    return m_resourceDir;
}

QString ProgramPaths::configFile() const
{
    const QMutexLocker lock(&m_mutex);
    return m_configFile;
}

void ProgramPaths::setConfigFile(const QString& path)
{
    const QMutexLocker lock(&m_mutex);
    m_configFile = path;
}

QString ProgramPaths::executableDir()
{
    // Resolving the link gives the real file; the result is empty where /proc/self/exe cannot be
    // resolved.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty()) {
        return {};
    }
    return QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

ProgramPaths::WritableDirs ProgramPaths::writableDirs(const QString& programDir)
{
    // An unknown or missing program directory is no installation: its files are looked for where it was
    // named, so that failures name that place instead of quietly using the user's folders.
    const QFileInfo folder(programDir);
    // An empty, missing or writable program directory keeps both configuration and data there.
    if (programDir.isEmpty() || !folder.isDir() || folder.isWritable()) {
        return {programDir, programDir};
    }
    return {userFolder(QStandardPaths::GenericConfigLocation), userFolder(QStandardPaths::GenericDataLocation)};
}

QString ProgramPaths::resourceDirFor(const QString& programDir)
{
    if (programDir.isEmpty()) {
        return programDir;
    }
    // For example "/usr/bin/" gives "/usr/share/movira", used with a trailing '/' when that folder
    // exists; otherwise the program directory itself is used.
    const QString shared = QDir::cleanPath(programDir + QStringLiteral("../share/movira"));
    return QFileInfo(shared).isDir() ? shared + QLatin1Char('/') : programDir;
}
