#include "galleryimportfaults.h"

#include "ui/dialogs/warndlg.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDir>

namespace Gallery {

namespace {

// A warning of the import (or of the field it reads its threshold from): file name, message, title.
struct ImportWarning
{
    const char* name;
    int message;
    int title;
};

constexpr ImportWarning kWarnings[] = {
    {"not-imported", 4140, 3000},   {"no-recordings", 4141, 3000},     {"name-refused", 4142, 4144},
    {"short-deleted", 4145, 3000},  {"nothing-to-import", 4147, 3000}, {"zero-leads", 4148, 4123},
    {"no-store", 4149, 4123},       {"kept-on-recorder", 4150, 3000},  {"first-file-short", 4151, 3000},
    {"upload-minutes", 4152, 3000},
};

// A name the store cannot take, its invalid byte and control character shown by their codes.
constexpr ImportWarning kUnacceptableName = {"name-unacceptable", 4143, 4144};

int render(const QString& folder, const QString& language, const ImportWarning& warning, const QString& fileName)
{
    const UiResources& resources = UiResources::instance();
    const QString message = resources.text(warning.message).replace(QStringLiteral("%s"), fileName);
    CWarnDlg box(message, resources.text(warning.title), resources.text(2001), 0);
    box.show();
    QApplication::processEvents();
    const QString file = QStringLiteral("warn-%1-%2.png").arg(QLatin1String(warning.name), language);
    return box.grab().save(QDir(folder).filePath(file)) ? 1 : 0;
}

} // namespace

int renderImportFaults(const QString& folder, const QString& language)
{
    int written = 0;
    for (const ImportWarning& warning : kWarnings) {
        // A refused name: longer than the 19 characters a recorder writes.
        written += render(folder, language, warning, QStringLiteral("20240301100000R-copy.rcd"));
    }
    return written + render(folder, language, kUnacceptableName, QStringLiteral("2024\\xff\\x1b0301100R.rcd"));
}

} // namespace Gallery
