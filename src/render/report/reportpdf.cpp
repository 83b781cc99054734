#include "render/report/reportpdf.h"

#include "core/common/fileio.h"
#include "render/report/reportdocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace ReportPdf {

bool write(const ReportDocument& document, const QString& title, const QString& path)
{
    const QString part = path + QStringLiteral(".part");
    bool printed = false;
    {
        QPdfWriter writer(part);
        writer.setTitle(title);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (painter.begin(&writer)) {
            printed = document.print(painter, writer);
            printed = painter.end() && printed;
        }
    }
    if (printed && QFile(part).size() > 0 && FileIo::rename(part, path)) {
        return true;
    }
    QFile::remove(part);
    return false;
}

} // namespace ReportPdf
