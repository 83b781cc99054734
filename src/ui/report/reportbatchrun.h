#pragma once

#include "core/report/reportbatch.h"

#include <vector>

class QWidget;

// Saves several reports as PDF files into a folder on a worker, while the window over which it runs
// takes no input and a progress window says which report is being saved, with a cancel button (Escape
// too) that stops the batch at once: the report in hand is given up and no other is started.
namespace ReportBatchRun {

std::vector<ReportBatch::Outcome> run(QWidget* parent, std::vector<ReportInformation> reports, const QString& folder);

} // namespace ReportBatchRun
