#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

class QCoreApplication;

// The desktop program's command line. Help and the version are answered before anything touches the
// window system, so that they work on a terminal without a display; the rest is parsed once the
// application exists and has taken out the options of its own (such as -platform).
class DesktopCommandLine
{
public:
    DesktopCommandLine();

    // When the arguments ask for help or the version: prints it on stdout and returns the exit status.
    // Otherwise nothing is printed and nothing returned.
    std::optional<int> answerWithoutDisplay(int& argc, char** argv);

    // Parses the running application's arguments; an error ends the process with the usage, as Qt's
    // parser does.
    void process(const QCoreApplication& application);

    // The folder to present as a plugged-in recorder, absolute; empty when none was given.
    QString recorderFolder() const;
    // The recording named to be shown, absolute; empty when none was named (the first is taken).
    QString recordingFile() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_recorderFolder;
};
