/*
 * Drives the program from start to exit. Init settles the program directory, logging and the
 * update step. Main claims the single running copy per data directory, opens the database and
 * loops: each pass rereads settings and resources, then m_runWindow builds a window from
 * windowOptions. Only the leave code ends the loop and closes the database. A recording handed
 * over by a later start reaches the window on screen through showHandedRecording, while setWindow
 * keeps m_window pointing at it.
 */
#include "ui/app/moviramodule.h"

#include "core/common/ansiencoding.h"
#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/common/programpaths.h"
#include "core/common/uitext.h"
#include "core/db/dbcontrol.h"
#include "core/service/serviceconfig.h"
#include "platform/instancechannel.h"
#include "platform/singleinstance.h"
#include "platform/updater.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"
#include "ui/main/userinfohook.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

// The default runner builds the real main window and the default notice shows a message box;
// setWindowRunner and setNotice replace either.
CMoviraModule::CMoviraModule()
    : m_runWindow([this] { return runMainWindow(windowOptions()); })
    , m_notice(&CMoviraModule::showNotice)
{
}

CMoviraModule::~CMoviraModule() = default;

bool CMoviraModule::Init(const QString& programDir)
{
    m_programDir = programDir;
    // The trailing slash lets later code append file names directly; an empty directory stays
    // empty so the result can report it.
    if (!m_programDir.isEmpty() && !m_programDir.endsWith(QLatin1Char('/')))
        m_programDir += QLatin1Char('/');
    ProgramPaths::instance().setProgramDir(m_programDir);
    Log::configure(ProgramPaths::instance().resourceDir(), ProgramPaths::instance().dataDir());
    MLOG_INFO(QStringLiteral("日志记录初始化完毕"));
    Updater::runUpdateStep(m_programDir);
    return !m_programDir.isEmpty();
}

int CMoviraModule::Main()
{
    // One running copy per set of data: an installed program is shared by users, each with their own.
    const QString instanceName = QStringLiteral("Orvito365");
    // Both objects use the data directory and the same name, so the channel reaches the copy that
    // holds the instance.
    m_instance = std::make_unique<SingleInstance>(ProgramPaths::instance().dataDir(), instanceName);
    m_channel = std::make_unique<InstanceChannel>(ProgramPaths::instance().dataDir(), instanceName);
    if (!m_instance->isFirst()) {
        // Released at once, since this copy will not run.
        m_instance.reset();
        // A recording to show goes to the copy that runs; only when it cannot take it is this start refused.
        if (!m_recordingFile.isEmpty() && m_channel->send(m_recordingFile)) {
            MLOG_INFO(QStringLiteral("记录已交给运行中的程序，%1").arg(m_recordingFile));
            // kLeave rather than 1, so the caller treats the hand-over like a normal end.
            return kLeave;
        }
        m_notice(QStringLiteral("程序已经在运行中，不能重复启动！!"), QStringLiteral("提示"));
        return 1;
    }
    // A failed listen only means later recordings cannot be handed in; this copy still runs.
    if (!m_channel->listen())
        MLOG_DEBUG(QStringLiteral("无法接收其他启动交来的记录"));
    QObject::connect(m_channel.get(), &InstanceChannel::received, m_channel.get(),
                     [this](const QString& path) { showHandedRecording(path); });
    MLOG_INFO(QStringLiteral("初始化数据库"));
    DbControl::DBInit(ProgramPaths::instance().dataDir() + QStringLiteral("movira.db"));
    // Every code other than kLeave, kRebuild or any unknown one, starts another pass that rereads
    // settings and resources first.
    for (;;) {
        _InitUIResource();
        MLOG_INFO(QStringLiteral("显示主界面"));
        // Counted before the run, so windowOptions sees 1 for the first window and 2 or more for
        // each rebuild.
        ++m_windowsBuilt;
        if (m_runWindow() == kLeave)
            break;
    }
    MLOG_INFO(QStringLiteral("释放数据库"));
    DbControl::DBDeInit();
    return kLeave;
}

void CMoviraModule::_InitUIResource()
{
    AppSettings::instance().Read();
    AnsiEncoding::applyConfigured();
    ServiceConfig::instance().loadFromSettings();
    UiResources& resources = UiResources::instance();
    resources.loadConfigured();
    // Core asks for texts from its workers: they read a copy of this language's table, which no
    // rebuild touches.
    UiText::setLookup([strings = resources.strings()](int id) { return strings.text(id); });
    if (qApp) {
        QApplication::setFont(resources.defaultFont());
        QApplication::setWindowIcon(UiResources::programIcon());
    }
}

MainWindowOptions CMoviraModule::windowOptions() const
{
    MainWindowOptions options;
    options.recorderFolder = m_recorderFolder;
    // Only the first window gets automatic login and the recording to show.
    options.autoLogin = m_windowsBuilt <= 1;
    if (m_windowsBuilt <= 1)
        options.recordingFile = m_recordingFile;
    return options;
}

int CMoviraModule::runMainWindow(MainWindowOptions options)
{
    CMoviraMainDlg window(std::move(options));
    UserInfoHook::install(window);
    // m_window points at this stack object only while it runs and is cleared before it is
    // destroyed.
    setWindow(&window);
    window.show();
    const int code = window.runModal();
    setWindow(nullptr);
    return code;
}

void CMoviraModule::showHandedRecording(const QString& path)
{
    MLOG_INFO(QStringLiteral("收到其他启动交来的记录，%1").arg(path));
    // Between two windows m_window is null, and the recording is only logged.
    if (m_window)
        m_window->openRecordingFromOutside(path);
}

void CMoviraModule::showNotice(const QString& text, const QString& caption)
{
    // Without a screen nobody could answer the box; the notice goes to the error output instead.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
        return;
    }
    QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
}
