#include "render/report/reportpdf.h"

#include "render/report/reportdocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <system_error>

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
    std::error_code error;
    if (printed && QFile(part).size() > 0) {
        std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), error);
        if (!error) {
            return true;
        }
    }
    QFile::remove(part);
    return false;
}

} // namespace ReportPdf
