#include "core/common/programpaths.h"
#include "gallery.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

// movira-ui-gallery OUTDIR [LOCALE]: renders the sample screens of the three interface languages.
// LOCALE stands for the system's language (it picks the font face); zh_CN when absent.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: movira-ui-gallery OUTDIR [LOCALE]\n", stderr);
        return 2;
    }
    const QString folder = args.at(1);
    const QString locale = args.size() > 2 ? args.at(2) : QStringLiteral("zh_CN");
    if (!QDir().mkpath(folder)) {
        std::fputs("cannot create the output folder\n", stderr);
        return 1;
    }
    // The screens keep their settings and analysis caches in a folder of their own, never in the
    // folder the gallery was started from.
    const QTemporaryDir programDir;
    if (!programDir.isValid()) {
        std::fputs("cannot create a temporary program folder\n", stderr);
        return 1;
    }
    ProgramPaths::instance().setProgramDir(programDir.path() + QLatin1Char('/'));
    int written = 0;
    const std::pair<const char*, const char*> languages[] = {{"0", "zh-CN"}, {"1", "en"}, {"2", "zh-TW"}};
    for (const auto& [setting, name] : languages) {
        UiResources::instance().load(QLatin1String(setting), locale);
        QApplication::setFont(UiResources::instance().defaultFont());
        written += Gallery::render(folder, QLatin1String(name));
    }
    std::printf("%d images written to %s\n", written, qPrintable(folder));
    return written > 0 ? 0 : 1;
}
