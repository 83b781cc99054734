/*
 * Turns what the wave view shows into one picture of ECG paper and writes it out. contentOf reads
 * the view's position, screen width, scale and leads into an EcgSheet::Content with a header line.
 * pageImage renders that content for a page size in millimetres and adds a note when the traces
 * had to shrink. exportTo saves the A4 picture as a PNG, or draws it through a PDF printer, first
 * into a part file that PartFile commits. print and printedPage render for whatever paper the
 * print dialog left, and askPath and exportPath turn the save dialog's choice into a path with a
 * known ending.
 */
#include "screenexport.h"

#include "core/common/partfile.h"
#include "core/ecg/ecgsamples.h"
#include "core/report/reportfilename.h"
#include "render/ecg/waveview.h"
#include "ui/kui/uiresources.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace ScreenExport {

namespace {

constexpr int ExportTitle = 4820;
constexpr int PdfFiles = 4821;
constexpr int PngFiles = 4822;
constexpr int ShrunkNote = 4825;
constexpr int DocumentName = 4826;
const QString PngExtension = QStringLiteral(".png");
const QString PdfExtension = QStringLiteral(".pdf");
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Every word the user sees here (dialog title, filters, shrink note, document name) is looked up
// by its resource id.
QString text(int id)
{
    return UiResources::instance().text(id);
}

// Start time plus whole seconds elapsed; the rate is held at least 1 so that a zero rate cannot
// divide by zero. E.g. start 1000, rate 500, sample 1250 gives 1002, the half second dropped.
qint64 clockAt(const EcgSheet::Content& content, qint64 sample)
{
    const EcgRecordingInfo& info = content.samples->info();
    return info.startTime + sample / std::max(1, info.samplingRate);
}

// The fields are joined by three spaces, and an unknown subject is left out, so the line then
// starts with the file name. The end time is that of the first sample past the screen, without its
// date.
QString headerOf(const EcgSheet::Content& content, const Source& source)
{
    const EcgRecordingInfo& info = content.samples->info();
    const QString from = QDateTime::fromSecsSinceEpoch(clockAt(content, content.position)).toString(TimeFormat);
    const QString to = QDateTime::fromSecsSinceEpoch(clockAt(content, content.position + content.sampleCount))
                           .toString(QStringLiteral("HH:mm:ss"));
    QStringList parts;
    if (!source.subject.isEmpty()) {
        parts << source.subject;
    }
    parts << info.fileName << from + QStringLiteral(" – ") + to << QStringLiteral("%1 mm/s").arg(content.mmPerSecond)
          << QStringLiteral("%1 mm/mV").arg(content.mmPerMillivolt) << source.leadsText;
    return parts.join(QStringLiteral("   "));
}

// The printer prints the full page (no margins of its own): the page's picture covers the paper.
void paintPage(QPainter& painter, QPrinter& printer, const QImage& page)
{
    // The page picture's pixels rarely match the printer's device pixels, so it is scaled
    // smoothly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size()), page);
}

// The sheet on a page of pageMm, its header naming the scale the traces were shrunk to for that page.
QImage pageImage(QSizeF pageMm, EcgSheet::Content content)
{
    // Only a factor strictly between 0 and 1 means the traces were shrunk; e.g. 0.756 puts 76% in
    // place of the note's %s.
    const double shrink = EcgSheet::shrinkToFit(pageMm, content);
    if (shrink > 0 && shrink < 1) {
        QString note = text(ShrunkNote);
        note.replace(QStringLiteral("%s"), QStringLiteral("%1%").arg(qRound(shrink * 100)));
        // content is a copy, so the note never reaches the caller's header.
        content.header += QStringLiteral("   ") + note;
    }
    return EcgSheet::render(pageMm, content);
}

void prepare(QPrinter& printer, const EcgSheet::Content& content)
{
    // Landscape when the sheet's A4 is wider than tall; zero margins and full-page mode let
    // paintPage cover the whole paper.
    const QSizeF page = EcgSheet::a4For(content);
    const auto orientation = page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()));
    printer.setFullPage(true);
}

} // namespace

EcgSheet::Content contentOf(const Source& source)
{
    EcgSheet::Content content;
    // No view or no recording gives content without samples; suggestedName then offers no start
    // time.
    if (source.view == nullptr || source.view->data() == nullptr) {
        return content;
    }
    const WaveView& view = *source.view;
    content.samples = view.data();
    content.position = view.position();
    // What the screen shows, not past the end of the recording.
    content.sampleCount = std::min<qint64>(view.layout().samplesPerScreen, view.samplesPerLead() - view.position());
    content.mmPerSecond = view.paperScale().mmPerSecond;
    content.mmPerMillivolt = view.paperScale().mmPerMillivolt;
    content.leads = view.leadChoice();
    content.fontFamily = source.fontFamily;
    // Built last, because headerOf reads the position, count and scale set above.
    content.header = headerOf(content, source);
    return content;
}

QString suggestedName(const EcgSheet::Content& content, const QString& subject)
{
    const QString start = content.samples != nullptr
                              ? QDateTime::fromSecsSinceEpoch(clockAt(content, content.position)).toString(TimeFormat)
                              : QString();
    return ReportFileName::suggested(subject, start, text(DocumentName));
}

bool exportTo(const QString& path, const EcgSheet::Content& content)
{
    // Exports are always laid out for A4, in either format; a null picture means nothing is
    // written.
    const QImage page = pageImage(EcgSheet::a4For(content), content);
    if (page.isNull()) {
        return false;
    }
    // Both formats are written to the part file; commit is told whether that write succeeded and
    // returns the outcome.
    const QString part = PartFile::partOf(path);
    if (path.endsWith(PngExtension, Qt::CaseInsensitive)) {
        return PartFile::commit(path, page.save(part, "PNG"));
    }
    // A PDF goes through a high-resolution printer with the same A4 layout as the picture.
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, content);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part);
    QPainter painter;
    // Both begin and end must succeed for the file to count as written.
    bool written = painter.begin(&printer);
    if (written) {
        paintPage(painter, printer, page);
        written = painter.end();
    }
    return PartFile::commit(path, written);
}

QImage printedPage(const QPrinter& printer, const EcgSheet::Content& content)
{
    // The full paper in millimetres, margins included, as paintPage covers it.
    return pageImage(printer.pageLayout().fullRect(QPageLayout::Millimeter).size(), content);
}

bool print(QPrinter& printer, const EcgSheet::Content& content)
{
    // A failed render or a printer that will not start painting gives false before anything is
    // drawn.
    const QImage page = printedPage(printer, content);
    QPainter painter;
    if (page.isNull() || !painter.begin(&printer)) {
        return false;
    }
    paintPage(painter, printer, page);
    return painter.end();
}

QString askPath(QWidget* parent, const QString& suggested)
{
    QFileDialog dialog(parent, text(ExportTitle));
    dialog.setObjectName(QStringLiteral("exportEcg"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString pdf = text(PdfFiles) + QStringLiteral(" (*.pdf)");
    const QString png = text(PngFiles) + QStringLiteral(" (*.png)");
    dialog.setNameFilters({pdf, png});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The suffix follows the kind chosen, before the dialog asks about replacing a file.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, png](const QString& filter) {
        dialog.setDefaultSuffix(filter == png ? QStringLiteral("png") : QStringLiteral("pdf"));
    });
    // The documents folder when it exists, else the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    dialog.setDirectory(folder);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // Compared against the PNG filter text built above, so the flag tells the kind shown when the
    // dialog was accepted.
    return exportPath(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter() == png);
}

QString exportPath(const QString& chosen, bool pngShown)
{
    // An explicit ending wins over the filter: "scan.PNG" stays a PNG even with PDF shown.
    if (chosen.endsWith(PngExtension, Qt::CaseInsensitive) || chosen.endsWith(PdfExtension, Qt::CaseInsensitive)) {
        return chosen;
    }
    return pngShown ? ReportFileName::withExtension(chosen, PngExtension) : ReportFileName::withPdfExtension(chosen);
}

bool printWithDialog(QWidget* parent, const EcgSheet::Content& content)
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer starts in the sheet's orientation; if the user picks other paper, printedPage
    // renders for it.
    prepare(printer, content);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    return print(printer, content);
}

} // namespace ScreenExport
