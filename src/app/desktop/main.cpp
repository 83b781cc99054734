#include "core/common/programpaths.h"
#include "core/service/curlglobal.h"
#include "ui/app/moviramodule.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before any thread: the transfer library's process-wide set-up.
    CurlGlobal curl;
    QApplication application(argc, argv);
    CMoviraModule module;
    module.Init(ProgramPaths::executableDir());
    // A refused second copy ends with 1, a normal run with 0.
    return module.Main() == 1 ? 1 : 0;
}
