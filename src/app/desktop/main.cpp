#include "core/common/programpaths.h"
#include "core/service/curlglobal.h"
#include "ui/app/moviramodule.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

int main(int argc, char* argv[])
{
    // Before any thread: the transfer library's process-wide set-up.
    CurlGlobal curl;
    QApplication application(argc, argv);
    // The one option exists for trying the program without a recorder: scripts/run makes a demo recorder
    // folder and names it here.
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption recorderFolder(QStringLiteral("recorder-folder"),
                                            QStringLiteral("Present DIR as a plugged-in recorder."),
                                            QStringLiteral("DIR"));
    parser.addOption(recorderFolder);
    parser.process(application);

    CMoviraModule module;
    if (parser.isSet(recorderFolder))
        module.setRecorderFolder(QDir(parser.value(recorderFolder)).absolutePath());
    module.Init(ProgramPaths::executableDir());
    // A refused second copy ends with 1, a normal run with 0.
    return module.Main() == 1 ? 1 : 0;
}
