/*
 * Runs a ReportBatch inside ReportLoading::runWithProgress. On the worker the batch calls
 * fetchAndWrite for each report, and its progress callback posts value and label changes to the
 * progress window on the GUI thread. Cancel calls batch.stop on the GUI thread. The lambdas
 * capture batch and outcomes by reference, which holds because runWithProgress returns only after
 * the work has ended.
 */
#include "ui/report/reportbatchrun.h"

#include "core/common/uitext.h"
#include "core/common/workdeadline.h"
#include "core/service/serviceconfig.h"
#include "render/report/reportfetch.h"
#include "render/report/reportpdf.h"
#include "ui/report/reportloading.h"

#include <QProgressDialog>

namespace {

constexpr int kDocumentName = 4999;
constexpr int kServerError = 4000;
constexpr int kSaving = 4772;
constexpr int kNotWritten = 4777;

// One report: its figures and pages from the service, then the file; empty when written.
QString fetchAndWrite(const ReportInformation& report, const QString& path, const WorkDeadline& deadline)
{
    // The fetch's own failure text is used when it has one, else the generic service error; a
    // failed write has its own text.
    ReportFetch::Fetched fetched = ReportFetch::fetch(report, deadline);
    if (!fetched.document) {
        return fetched.failure.isEmpty() ? UiText::text(kServerError) : fetched.failure;
    }
    return ReportPdf::write(*fetched.document, UiText::text(kDocumentName), path) ? QString()
                                                                                  : UiText::text(kNotWritten);
}

QString savingText(int done, int total, const ReportInformation& next)
{
    // done counts finished reports, so the label names the next one. With done 0 and total 5 it
    // reads "1/5", then the name and start time on the next line.
    return UiText::filled(kSaving,
                          QStringLiteral("%1/%2\n%3 %4").arg(done + 1).arg(total).arg(next.name, next.startTime));
}

} // namespace

namespace ReportBatchRun {

std::vector<ReportBatch::Outcome> run(QWidget* parent, std::vector<ReportInformation> reports, const QString& folder)
{
    const int total = int(reports.size());
    // The request deadline from the service configuration, given in milliseconds, is handed to the
    // batch.
    ReportBatch batch(std::move(reports), folder, UiText::text(kDocumentName),
                      std::chrono::milliseconds(ServiceConfig::instance().values().requestDeadlineMs));
    std::vector<ReportBatch::Outcome> outcomes;
    ReportLoading::runWithProgress(
        parent,
        [total](QProgressDialog& progress) {
            // The value is the count of finished reports, from 0 to total. The window shows at
            // once, and neither resets nor closes when the value reaches total, so it stays until
            // the loop ends.
            progress.setRange(0, total);
            progress.setMinimumDuration(0);
            progress.setAutoReset(false);
            progress.setAutoClose(false);
        },
        [&batch] { batch.stop(); },
        [&batch, &outcomes](const ReportLoading::PostUpdate& post) {
            outcomes = batch.run(fetchAndWrite, [&post](int done, int all, const ReportInformation* next) {
                // With no next report only the value changes; the last label stays.
                const QString label = next != nullptr ? savingText(done, all, *next) : QString();
                post([done, label](QProgressDialog& progress) {
                    progress.setValue(done);
                    if (!label.isEmpty()) {
                        progress.setLabelText(label);
                    }
                });
            });
        });
    return outcomes;
}

} // namespace ReportBatchRun
