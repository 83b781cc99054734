#include "core/common/programpaths.h"

#include <QFileInfo>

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
    const QMutexLocker lock(&m_mutex);
    m_programDir = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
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
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty()) {
        return {};
    }
    return QFileInfo(exe).absolutePath() + QLatin1Char('/');
}
