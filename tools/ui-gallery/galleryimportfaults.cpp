#include "galleryimportfaults.h"

#include "ui/dialogs/warndlg.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDir>

namespace Gallery {

int renderImportFaults(const QString& folder, const QString& language)
{
    const UiResources& resources = UiResources::instance();
    CWarnDlg box(resources.text(4140), resources.text(3000), resources.text(2001), 0);
    box.show();
    QApplication::processEvents();
    return box.grab().save(QDir(folder).filePath(QStringLiteral("warn-not-imported-%1.png").arg(language))) ? 1 : 0;
}

} // namespace Gallery
