#pragma once

#include <QMutex>
#include <QString>

// Process-wide holder of the program directory, the folders the program writes into and the
// configuration file path. Every folder always ends in '/'. Written at start-up (program directory) and by
// each configuration reading (file path); read from any thread.
class ProgramPaths
{
public:
    static ProgramPaths& instance();

    QString programDir() const;
    // Also chooses the configuration and data folders (see writableDirs) and the resource folder.
    void setProgramDir(const QString& dir);

    // Where "MOVIRA.ini" lives.
    QString configDir() const;
    // Where the database, the local recording store, the logs and other written files live.
    QString dataDir() const;
    // Where the files installed with the program (local pages, logging configuration) are read from.
    QString resourceDir() const;

    // Where the results of the local analysis of recordings are cached: beside the configuration file,
    // so that the desktop program and movira-cli run from the same folder share them.
    QString analysisCacheDir() const;

    QString configFile() const;
    void setConfigFile(const QString& path);

    // The folder of the running executable (from /proc/self/exe), with a trailing '/'; empty when unknown.
    static QString executableDir();

    struct WritableDirs
    {
        QString config;
        QString data;
    };
    // A program directory the user may write keeps everything the program writes. An installed one,
    // which users cannot write, sends the configuration to $XDG_CONFIG_HOME/movira/ and the rest to
    // $XDG_DATA_HOME/movira/ (both created), under the same file names.
    static WritableDirs writableDirs(const QString& programDir);

    // An installed program finds its read-only files in ../share/movira/ beside its bin/ folder; a build
    // or a hand-made folder keeps them beside the programs.
    static QString resourceDirFor(const QString& programDir);

private:
    ProgramPaths() = default;

    mutable QMutex m_mutex;
    QString m_programDir;
    QString m_configDir;
    QString m_dataDir;
    QString m_resourceDir;
    QString m_configFile;
};
