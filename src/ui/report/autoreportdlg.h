#pragma once

#include "render/report/reportdocument.h"
#include "ui/kui/layoutdialog.h"

#include <memory>

class CPrintPrevWnd;
class CScrollWnd;
class QPrinter;
struct ReportInformation;

// The report dialog (layout 217): the report document previewed as a column of A4 pages, printed on
// request or exported as PDF; for an organisation's user, a report without a signature offers to turn
// a signature picture into signature text. Every way out ends it with 2; Enter prints.
class CAutoReportDlg : public LayoutDialog
{
    Q_OBJECT
public:
    // The document is built before the dialog opens.
    explicit CAutoReportDlg(ReportDocument document, QWidget* owner = nullptr);
    ~CAutoReportDlg() override;

    // The entry of the expert-report page: fetches the report's figures and strip pages (the window
    // waiting but not frozen), then runs the dialog modally over parent. False when the fetch failed
    // (a warning box said why) or the user cancelled it: no report was shown.
    static bool showReport(QWidget* parent, const ReportInformation& report);
    // The signature picker is offered to an organisation's user (type 3) on a report without signature.
    static bool offersSignaturePicker(int userType, const QString& signature);

    // Pages 0..N onto a printer that has its output set; after a page that fails the job is aborted.
    // False when nothing could be started or a page failed.
    bool printDocument(QPrinter& printer) const;
    // The document as a PDF file, without a printer; false when it fails, and then the file is as it
    // was before (absent, or the earlier file it was to replace).
    bool exportPdf(const QString& path) const;

    const ReportDocument& document() const { return m_document; }
    CPrintPrevWnd& preview() const { return *m_preview; }
    CScrollWnd& scrollHost() const { return *m_host; }

private:
    void onItemClicked(int id);
    void onPrint();
    // The save dialog, offering the subject's name and the recording's start as the file name; empty
    // when cancelled.
    QString askPdfPath();
    // Asks where, adds ".pdf" when the name lacks it, writes the file and says where it went or that
    // it could not be written.
    void onExportPdf();
    void OnSelectSign();

    ReportDocument m_document;
    CScrollWnd* m_host;
    CPrintPrevWnd* m_preview;
};
