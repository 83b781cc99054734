#include "desktopcommandline.h"

#include "ui/kui/uiresources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// The about page's version line reads it from the string tables, as here.
constexpr int kVersionText = 3;

} // namespace

DesktopCommandLine::DesktopCommandLine()
    : m_help(m_parser.addHelpOption())
    , m_version(m_parser.addVersionOption())
    // The one option of its own exists for trying the program without a recorder: scripts/run makes a
    // demo recorder folder and names it here.
    , m_recorderFolder(QStringLiteral("recorder-folder"), QStringLiteral("Present DIR as a plugged-in recorder."),
                       QStringLiteral("DIR"))
{
    m_parser.addOption(m_recorderFolder);
    // A file manager opens a recording with the program by naming it here.
    m_parser.addPositionalArgument(QStringLiteral("recording"), QStringLiteral("A recording (*.rcd) to show."),
                                   QStringLiteral("[recording]"));
}

std::optional<int> DesktopCommandLine::answerWithoutDisplay(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Options of the window system are unknown here; help and version are answered whatever else stands.
    m_parser.parse(arguments);
    const bool helpAll = m_parser.isSet(QStringLiteral("help-all"));
    if (!m_parser.isSet(m_help) && !m_parser.isSet(m_version) && !helpAll)
        return std::nullopt;
    // Qt's core application needs no display, as a GUI application would; the help names the program
    // from it.
    const QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("movira"));
    UiResources& resources = UiResources::instance();
    resources.loadStringTable(UiResources::stringTableResource(UiResources::Language::SimplifiedChinese));
    QCoreApplication::setApplicationVersion(resources.text(kVersionText));
    if (helpAll)
        m_parser.process(core); // prints the help with Qt's own options and ends the process
    const QString answer = m_parser.isSet(m_help) ? m_parser.helpText()
                                                  : QCoreApplication::applicationName() + QLatin1Char(' ')
                                                        + QCoreApplication::applicationVersion() + QLatin1Char('\n');
    std::fputs(answer.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

void DesktopCommandLine::process(const QCoreApplication& application)
{
    m_parser.process(application);
}

QString DesktopCommandLine::recorderFolder() const
{
    return m_parser.isSet(m_recorderFolder) ? QDir(m_parser.value(m_recorderFolder)).absolutePath() : QString();
}

QString DesktopCommandLine::recordingFile() const
{
    const QStringList named = m_parser.positionalArguments();
    return named.isEmpty() ? QString() : QFileInfo(named.constFirst()).absoluteFilePath();
}
