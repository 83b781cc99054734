// movira-bench-startup [ROUNDS]: the steps of the desktop program between the updater's end and a
// main window on screen (database open, resources and settings loaded, window built and shown), timed
// per round, against showing an empty dialog of the same size on the same platform. Run it with
// QT_QPA_PLATFORM=offscreen or under xvfb-run.

#include "core/common/programpaths.h"
#include "core/db/dbcontrol.h"
#include "ui/app/moviramodule.h"
#include "ui/main/moviramaindlg.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

void waitUntilExposed(QWidget& window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    QTemporaryDir dir;
    ProgramPaths::instance().setProgramDir(dir.path() + QLatin1Char('/'));
    CMoviraModule module;

    QList<double> baseline;
    QList<double> startup;
    QList<double> firstWindow;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        {
            QDialog empty;
            empty.resize(1100, 700);
            waitUntilExposed(empty);
            baseline.append(timer.nsecsElapsed() / 1e6);
        }
        timer.restart();
        DbControl::DBInit(dir.filePath(QStringLiteral("movira.db")));
        module._InitUIResource();
        MainWindowOptions options;
        options.autoLogin = false; // no service here; the automatic login runs on its own worker anyway
        CMoviraMainDlg window(std::move(options));
        waitUntilExposed(window);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        (round == 0 ? firstWindow : startup).append(elapsed);
        DbControl::DBDeInit();
    }
    if (startup.isEmpty())
        startup = firstWindow;
    std::printf("rounds %d\n", rounds);
    std::printf("empty dialog shown, median ms   %.1f\n", median(baseline));
    std::printf("first main window, ms           %.1f\n", firstWindow.first());
    std::printf("later main windows, median ms   %.1f\n", median(startup));
    std::printf("ratio later/empty               %.1f\n", median(startup) / median(baseline));
    return 0;
}
