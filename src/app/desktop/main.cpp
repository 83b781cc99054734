#include "core/common/programpaths.h"
#include "core/service/curlglobal.h"
#include "desktopcommandline.h"
#include "ui/app/moviramodule.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    DesktopCommandLine commandLine;
    if (const std::optional<int> answered = commandLine.answerWithoutDisplay(argc, argv))
        return *answered;
    // Before any thread: the transfer library's process-wide set-up.
    CurlGlobal curl;
    QApplication application(argc, argv);
    commandLine.process(application);

    CMoviraModule module;
    if (!commandLine.recorderFolder().isEmpty())
        module.setRecorderFolder(commandLine.recorderFolder());
    module.setRecordingFile(commandLine.recordingFile());
    module.Init(ProgramPaths::executableDir());
    // A refused second copy ends with 1, a normal run (or a recording handed to the running copy) with 0.
    return module.Main() == 1 ? 1 : 0;
}
