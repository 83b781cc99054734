// movira-cli report pdf / report png: the report document as it is printed and as it is previewed.
#include "clisession.h"
#include "commands.h"
#include "usages.h"

#include "core/common/uitext.h"
#include "render/report/reportdocument.h"
#include "render/report/reportpdf.h"

#include <QImage>
#include <QPainter>

namespace {

// The preview's sheet: A4 at 96 dots per inch.
constexpr QSize ScreenPage(794, 1123);

// The report with its figures and strip pages, as the report dialog builds it; nullopt (with the
// failure printed) when the figures cannot be had.
std::optional<ReportDocument> buildDocument(CliContext& context, const QString& dataId)
{
    ReportInformation report;
    report.dataId = dataId;
    QString message;
    if (report.reportQuery(message) != 1) {
        operationFailed(context, message);
        return std::nullopt;
    }
    // A failed strip fetch is not fatal: the document is still built with an empty strip list, and
    // a notice goes to stderr.
    const std::optional<QList<QByteArray>> strips = ReportDocument::fetchStrips(dataId);
    if (!strips) {
        context.err << "the strip pages could not be fetched: the document has its summary page only\n";
        context.err.flush();
    }
    return ReportDocument(std::move(report), ReportPageOptions::fromSettings(), strips.value_or(QList<QByteArray>()));
}

int pdf(CliContext& context, const ReportDocument& document, const QString& path)
{
    // write returns false both when the file cannot be written and when a page fails to paint, so
    // the message names both causes.
    if (!ReportPdf::write(document, UiText::text(4999), path)) {
        return fileFailed(context, path,
                          QStringLiteral("cannot write the file, or a page of the report could not be painted"));
    }
    return CliExit::Ok;
}

int png(CliContext& context, const ReportDocument& document, const QString& prefix)
{
    // Pages count from 0 here but from 1 in file names and messages: with prefix out, page 0 is
    // saved as out-1.png.
    for (int page = 0; page < document.pageCount(); ++page) {
        // Each page gets a fresh white sheet, so nothing from the previous page shows through.
        QImage image(ScreenPage, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const bool painted = document.paintPage(page, painter, ReportCanvas::Units::ScreenPixels);
        // The painter is ended before the image is saved, or before the loop returns on a paint
        // failure.
        painter.end();
        const QString path = QStringLiteral("%1-%2.png").arg(prefix).arg(page + 1);
        // Stops at the first page that fails to paint or save; the files of earlier pages stay
        // written.
        if (!painted) {
            return operationFailed(context, QStringLiteral("page %1 of the report could not be painted").arg(page + 1));
        }
        if (!image.save(path, "PNG")) {
            return fileFailed(context, path, QStringLiteral("cannot write the file"));
        }
    }
    return CliExit::Ok;
}

} // namespace

int runReportDocument(CliContext& context, QStringList args)
{
    // The format word is taken off first; what remains must be exactly DS and the output path.
    const QString format = args.isEmpty() ? QString() : args.takeFirst();
    if (args.size() != 2 || (format != QLatin1String("pdf") && format != QLatin1String("png"))) {
        // png gets the png usage; any other word, or none, gets the pdf one.
        return usageError(context, format == QLatin1String("png") ? CliUsage::ReportPng : CliUsage::ReportPdf);
    }
    if (!cliAutoLogin(context)) {
        return CliExit::Failed;
    }
    // buildDocument has already printed its failure, so only the exit code is returned here.
    const std::optional<ReportDocument> document = buildDocument(context, args.at(0));
    if (!document) {
        return CliExit::Failed;
    }
    return format == QLatin1String("pdf") ? pdf(context, *document, args.at(1)) : png(context, *document, args.at(1));
}
