/*
 * Writes a report document into a part file as borderless A4 portrait pages. The file is committed
 * to its place only when painting and the painter's end both succeed and the file is not empty.
 */
#include "render/report/reportpdf.h"

#include "core/common/partfile.h"
#include "render/report/reportdocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace ReportPdf {

bool write(const ReportDocument& document, const QString& title, const QString& path)
{
    const QString part = PartFile::partOf(path);
    bool printed = false;
    {
        QPdfWriter writer(part);
        writer.setTitle(title);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (painter.begin(&writer)) {
            printed = document.print(painter, writer);
            // end() runs even after a failed print, so the painter is always finished.
            printed = painter.end() && printed;
        }
    }
    return PartFile::commit(path, printed && QFile(part).size() > 0);
}

} // namespace ReportPdf
