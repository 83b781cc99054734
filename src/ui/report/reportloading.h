#pragma once

#include "render/report/reportdocument.h"

#include <memory>

class QProgressDialog;
class QWidget;
struct ReportInformation;

// A report's figures and strip pages come from two round trips to the service; a slow or silent
// service would freeze the window until its time-outs ran out. The fetch runs on a worker while the
// window over which the report opens takes no input; past a short moment a progress window says that
// the report is being read.
namespace ReportLoading {

// The document of a report as the report dialog shows it: figures queried (a failed query keeps the
// list fields), strip pages fetched and decoded (none when that fails, which is logged once). Returns
// when the fetch has ended either way.
ReportDocument load(QWidget* parent, const ReportInformation& report);

// The window that says the report is being read: modal over `window`, without a cancel button (the
// fetch ends by itself within the service time-outs), shown only once the wait passes a short moment.
std::unique_ptr<QProgressDialog> progressWindow(QWidget* window);

} // namespace ReportLoading
