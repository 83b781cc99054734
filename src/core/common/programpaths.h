#pragma once

#include <QMutex>
#include <QString>

// Process-wide holder of the program directory and the configuration file path.
// The program directory always ends in '/'. Written at start-up (program directory) and by each
// configuration reading (file path); read from any thread.
class ProgramPaths
{
public:
    static ProgramPaths& instance();

    QString programDir() const;
    void setProgramDir(const QString& dir);

    QString configFile() const;
    void setConfigFile(const QString& path);

    // The folder of the running executable (from /proc/self/exe), with a trailing '/'; empty when unknown.
    static QString executableDir();

private:
    ProgramPaths() = default;

    mutable QMutex m_mutex;
    QString m_programDir;
    QString m_configFile;
};
