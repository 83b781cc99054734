#include "ui/report/autoreportdlg.h"

#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/data/reportinformation.h"
#include "core/report/signaturefile.h"
#include "ui/kui/layoutview.h"
#include "ui/report/printprevwnd.h"
#include "ui/report/reportloading.h"
#include "ui/report/scrollwnd.h"

#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

enum ItemId
{
    kClose = 504,
    kPreviewHost = 13027,
    kPrint = 13088,
    kSelectSign = 13099,
    kExportPdf = 13100
};
constexpr int kLayout = 217;
constexpr int kEnded = 2;
// Organisation users sign their own reports.
constexpr int kOrganisationUserType = 3;

enum StringId
{
    kDocumentName = 4999,
    kExportPdfTitle = 5046,
    kSignatureFiles = 5047,
    kPdfFiles = 5048
};

void preparePrinter(QPrinter& printer)
{
    printer.setDocName(UiText::text(kDocumentName));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
}

} // namespace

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
    view().showItem(kSelectSign, offersSignaturePicker(user ? user->userType() : 0, m_document.report().signature));
    connect(&view(), &LayoutView::itemClicked, this, &CAutoReportDlg::onItemClicked);
}

CAutoReportDlg::~CAutoReportDlg() = default;

bool CAutoReportDlg::offersSignaturePicker(int userType, const QString& signature)
{
    return userType == kOrganisationUserType && signature.isEmpty();
}

bool CAutoReportDlg::showReport(QWidget* parent, const ReportInformation& report)
{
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
    if (!painter.begin(&printer)) {
        return false;
    }
    const bool printed = m_document.print(painter, printer);
    if (!printed) {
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
    printer.setOutputFileName(path);
    return printDocument(printer);
}

void CAutoReportDlg::onPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, this);
    // All pages, copies and collation; no page range or selection to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    printDocument(printer);
}

void CAutoReportDlg::onExportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, UiText::text(kExportPdfTitle), QString(),
                                                      UiText::text(kPdfFiles) + QStringLiteral(" (*.pdf)"));
    if (!path.isEmpty()) {
        exportPdf(path);
    }
}

void CAutoReportDlg::OnSelectSign()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      UiText::text(kSignatureFiles) + QStringLiteral(" (*.bmp)"));
    if (!path.isEmpty()) {
        SignatureFile::logEncoded(path);
    }
}
