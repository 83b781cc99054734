/*
 * Renders the main window against a throwaway program directory. It writes the recording there,
 * points ProgramPaths at it, and reads settings and opens the database from it before the window
 * is built. The window is scoped so that it is destroyed before the database is closed and the
 * previous program directory is restored.
 */
#include "gallerymain.h"

#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/db/dbcontrol.h"
#include "galleryecg.h"
#include "keptwarning.h"
#include "ui/ecg/pageecg.h"
#include "ui/ecg/wavectrl.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"
#include "ui/main/urlopener.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace Gallery {

int renderMainWindow(const QString& folder, const QString& prefix)
{
    // The window's settings, database and the recording live in a temporary program directory.
    QTemporaryDir programDir;
    const QString recording = programDir.filePath(QStringLiteral("20260614083000R.rcd"));
    QFile file(recording);
    // These failures return before any global path is changed, so there is nothing to restore.
    if (!programDir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(ecgRecording()) < 0)
        return 0;
    file.close();
    const QString previous = ProgramPaths::instance().programDir();
    // The old directory is kept so it can be put back after the database is closed.
    ProgramPaths::instance().setProgramDir(programDir.path());
    AppSettings::instance().Read();
    // The database opens under dataDir only after the program directory was switched, so it lands
    // in the temporary folder.
    DbControl::DBInit(ProgramPaths::instance().dataDir() + QStringLiteral("movira.db"));

    int written = 0;
    {
        MainWindowOptions options;
        // With automatic login, the recorder read at start and volume watching switched off, the
        // window opens with nothing else happening.
        options.autoLogin = false;
        options.startupRecorderRead = false;
        options.watchVolumes = false;
        CMoviraMainDlg window(std::move(options));
        window.show();
        window.pageEcg()->openRecording(recording);
        // Polls every 50 ms for up to 10 s until the trace view holds data. On timeout the shot is
        // still taken.
        const QDeadlineTimer deadline(10000);
        while (window.pageEcg()->waveCtrl()->view().data() == nullptr && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents();
        written += window.grab().save(QDir(folder).filePath(QStringLiteral("103-%1.png").arg(prefix))) ? 1 : 0;

        // The device page (settings tab, second sub-tab) after a recorder was read.
        window.view().selectTab(10000, 4);
        window.view().selectTab(5000, 1);
        // Takes the first plain text edit under the window. If there is none, the shot shows the
        // page without text.
        if (auto* box = window.findChild<QPlainTextEdit*>())
            box->setPlainText(QStringLiteral("QTR-2050000001      HOLTER-12\r\n"));
        QApplication::processEvents();
        written += window.grab().save(QDir(folder).filePath(QStringLiteral("119-%1.png").arg(prefix))) ? 1 : 0;
    }
    {
        // The help button where no browser opens the address (as offscreen).
        KeptWarning boxes;
        UrlOpener::desktop(boxes)->open(UiResources::instance().text(10));
        written += boxes.save(folder, prefix, QStringLiteral("help-no-browser")) ? 1 : 0;
    }
    // Runs after the window's scope has ended, so no page still uses the database.
    DbControl::DBDeInit();
    ProgramPaths::instance().setProgramDir(previous);
    return written;
}

} // namespace Gallery
