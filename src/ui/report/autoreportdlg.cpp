/*
 * The report dialog: it previews a ReportDocument in a scrolled column of pages, then prints it or
 * writes it as a PDF. The document is moved into m_document, and the preview holds a reference to
 * that member. Layout clicks arrive through itemClicked and are dispatched to the handlers.
 * Printing and export share preparePrinter and printDocument, so both produce A4 portrait pages
 * with no margins. Export paints into a part file, and PartFile::commit receives the paint result.
 */
#include "ui/report/autoreportdlg.h"

#include "core/common/partfile.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/data/reportinformation.h"
#include "core/report/reportfilename.h"
#include "core/report/signaturefile.h"
#include "ui/dialogs/suredlg.h"
#include "ui/dialogs/warndlg.h"
#include "ui/kui/layoutview.h"
#include "ui/report/printprevwnd.h"
#include "ui/report/reportloading.h"
#include "ui/report/scrollwnd.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace {

// Ids of the layout's items, as delivered by itemClicked.
enum ItemId
{
    kClose = 504,
    kPreviewHost = 13027,
    kPrint = 13088,
    kSelectSign = 13099,
    kExportPdf = 13100
};
constexpr int kLayout = 217;
// The single result every exit gives: both the close result and the close button's endDialog use
// it.
constexpr int kEnded = 2;
// Organisation users sign their own reports.
constexpr int kOrganisationUserType = 3;

enum StringId
{
    kDocumentName = 4999,
    kOk = 2001,
    kNoticeTitle = 3000,
    kExportPdfTitle = 5046,
    kSignatureFiles = 5047,
    kPdfFiles = 5048,
    kPdfWritten = 5090,
    kPdfNotWritten = 5091,
    kReplaceFile = 5092
};

// Full page with zero margins puts the painter's origin at the paper's corner, so the document's
// own layout decides where everything goes.
void preparePrinter(QPrinter& printer)
{
    printer.setDocName(UiText::text(kDocumentName));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
}

} // namespace

// m_document is declared before m_preview, so it is already initialised when CPrintPrevWnd takes
// its reference to it.
CAutoReportDlg::CAutoReportDlg(ReportDocument document, QWidget* owner)
    : LayoutDialog(kLayout, owner)
    , m_document(std::move(document))
    , m_host(new CScrollWnd)
    , m_preview(new CPrintPrevWnd(m_document))
{
    setCloseResult(kEnded);
    setMainButton(kPrint);
    m_host->setWidget(m_preview);
    view().hostWidget(kPreviewHost, m_host);
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    // With no current user the type counts as 0, so the picker stays hidden.
    view().showItem(kSelectSign, offersSignaturePicker(user ? user->userType() : 0, m_document.report().signature));
    connect(&view(), &LayoutView::itemClicked, this, &CAutoReportDlg::onItemClicked);
}

CAutoReportDlg::~CAutoReportDlg() = default;

bool CAutoReportDlg::offersSignaturePicker(int userType, const QString& signature)
{
    // Example: type 3 with an empty signature gives true; type 3 with a signature, or any other
    // type, gives false.
    return userType == kOrganisationUserType && signature.isEmpty();
}

bool CAutoReportDlg::showReport(QWidget* parent, const ReportInformation& report)
{
    // load has already shown any warning itself; false tells the caller that no dialog ran.
    std::optional<ReportDocument> document = ReportLoading::load(parent, report);
    if (!document) {
        return false;
    }
    CAutoReportDlg dialog(std::move(*document), parent);
    dialog.runModal();
    return true;
}

void CAutoReportDlg::onItemClicked(int id)
{
    switch (id) {
    case kClose:
        endDialog(kEnded);
        break;
    case kPrint:
        onPrint();
        break;
    case kSelectSign:
        OnSelectSign();
        break;
    case kExportPdf:
        onExportPdf();
        break;
    default:
        break;
    }
}

bool CAutoReportDlg::printDocument(QPrinter& printer) const
{
    QPainter painter;
    // When the printer cannot be started, nothing is painted and the result is false.
    if (!painter.begin(&printer)) {
        return false;
    }
    const bool printed = m_document.print(painter, printer);
    if (!printed) {
        // Aborting discards the partly painted job instead of finishing it.
        printer.abort();
    }
    painter.end();
    return printed;
}

bool CAutoReportDlg::exportPdf(const QString& path) const
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The part file is named after path; printDocument runs as an argument before commit, so
    // commit learns whether every page succeeded.
    printer.setOutputFileName(PartFile::partOf(path));
    return PartFile::commit(path, printDocument(printer));
}

void CAutoReportDlg::onPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, this);
    // All pages, copies and collation; no page range or selection to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies);
    // Cancelling the print dialog prints nothing; after acceptance the print result is not
    // reported.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    printDocument(printer);
}

QString CAutoReportDlg::askPdfPath()
{
    QFileDialog dialog(this, UiText::text(kExportPdfTitle));
    dialog.setObjectName(QStringLiteral("exportPdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(UiText::text(kPdfFiles) + QStringLiteral(" (*.pdf)"));
    // Added by the dialog before it asks about replacing a file, so the question names the real file.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Falls back to the home folder when the platform names no documents folder or that path is
    // not a directory.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    dialog.setDirectory(folder);
    const ReportInformation& report = m_document.report();
    dialog.selectFile(ReportFileName::suggested(report.name, report.startTime, UiText::text(kDocumentName)));
    // An accepted dialog with no selected file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void CAutoReportDlg::onExportPdf()
{
    const QString chosen = askPdfPath();
    if (chosen.isEmpty()) {
        return;
    }
    // A name with another extension ("report.v2") gets ".pdf" only here, after the dialog's own question.
    const QString path = ReportFileName::withPdfExtension(chosen);
    const QString shown = QDir::toNativeSeparators(path);
    // The replace question is asked here only when the extension was added after the dialog,
    // because the dialog already asked about the name it returned. Declining leaves the existing
    // file untouched.
    if (path != chosen && QFileInfo::exists(path)
        && CSureDlg::run(UiText::filled(kReplaceFile, shown), UiText::text(kNoticeTitle)) != CSureDlg::kYes) {
        return;
    }
    const bool written = exportPdf(path);
    // Both outcomes are reported, with the path in the platform's separators.
    CWarnDlg::run(UiText::filled(written ? kPdfWritten : kPdfNotWritten, shown), UiText::text(kNoticeTitle),
                  UiText::text(kOk), this);
}

void CAutoReportDlg::OnSelectSign()
{
    // Only .bmp pictures are offered; a cancelled dialog returns an empty path and nothing is
    // logged.
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      UiText::text(kSignatureFiles) + QStringLiteral(" (*.bmp)"));
    if (!path.isEmpty()) {
        SignatureFile::logEncoded(path);
    }
}
