#pragma once

#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/db/dbcontrol.h"
#include "core/data/userinformation.h"
#include "core/recorder/recorderstate.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"

#include <QTemporaryDir>

// What the tests of the main window start from and leave behind.
namespace MainWindowTests {

// `dir` as the program folder: its settings, its database and the Simplified Chinese resources.
inline void openProgramFolder(const QTemporaryDir& dir)
{
    ProgramPaths::instance().setProgramDir(dir.path() + QLatin1Char('/'));
    AppSettings::instance().Read();
    DbControl::DBInit(dir.filePath(QStringLiteral("movira.db")));
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
}

// The logged-in user and the recorder a test left behind.
inline void forgetSession()
{
    CurrentUser::release();
    RecorderState::instance().setRoot(QString());
    RecorderState::instance().setNumber(QString());
}

// A window that neither logs in, reads a recorder, watches volumes nor asks the service in the background.
inline MainWindowOptions quietOptions()
{
    MainWindowOptions options;
    options.autoLogin = false;
    options.startupRecorderRead = false;
    options.watchVolumes = false;
    options.heartbeatQuery = [](UserInformation&) {};
    return options;
}

} // namespace MainWindowTests
