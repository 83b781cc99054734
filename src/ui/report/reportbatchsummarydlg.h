#pragma once

#include "core/report/reportbatch.h"
#include "ui/kui/layoutdialog.h"

#include <vector>

// What a batch of reports saved as PDF files came to: the folder, the files written, and each report
// not written with the reason (the service's failure, a file that could not be written, or the stop).
// Enter and Escape close it.
class CReportBatchSummaryDlg : public LayoutDialog
{
    Q_OBJECT
public:
    CReportBatchSummaryDlg(const QString& folder, const std::vector<ReportBatch::Outcome>& outcomes,
                           QWidget* parent = nullptr);

    // One line per report for the two lists: the file's name, and for one not written the reason.
    static QStringList writtenLines(const std::vector<ReportBatch::Outcome>& outcomes);
    static QStringList failedLines(const std::vector<ReportBatch::Outcome>& outcomes);
};
