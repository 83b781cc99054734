#pragma once

#include "render/report/reportdocument.h"

#include <functional>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;
struct ReportInformation;

// A report's figures and strip pages come from two round trips to the service; a slow or silent
// service would freeze the window until its time-outs ran out. The fetch runs on a worker while the
// window over which the report opens takes no input; past a short moment a progress window says that
// the report is being read and offers to stop waiting. Both round trips share one deadline, the
// service's overall request deadline, so a silent service holds the window once, not once per step.
namespace ReportLoading {

// The document of a report as the report dialog shows it: figures queried, strip pages fetched and
// decoded. std::nullopt when the user cancelled the wait, or when either step failed; a warning box
// over `parent` has then said why (the service out of reach, late, refusing, or a broken reply), so
// that no report with blank figures or missing pages is shown as if it were the service's.
std::optional<ReportDocument> load(QWidget* parent, const ReportInformation& report);

// A change of the progress window, made on the GUI thread; and what posts one there from the worker.
using Update = std::function<void(QProgressDialog&)>;
using PostUpdate = std::function<void(const Update&)>;

// Runs `work` on a worker thread while the window over which `parent` sits takes no input and the
// progress window below shows (`setUp` may change it first); its cancel button and Escape call
// `cancel` on the GUI thread, and `work` must then end soon. Returns when `work` has ended.
void runWithProgress(QWidget* parent, const std::function<void(QProgressDialog&)>& setUp,
                     const std::function<void()>& cancel, const std::function<void(const PostUpdate&)>& work);

// The window that says the report is being read: modal over `window`, with a cancel button (Escape
// too) that ends the wait at once, shown only once the wait passes a short moment.
std::unique_ptr<QProgressDialog> progressWindow(QWidget* window);

} // namespace ReportLoading
