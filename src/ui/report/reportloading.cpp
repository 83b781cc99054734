#include "ui/report/reportloading.h"

#include "render/report/reportfetch.h"

#include "core/common/prompter.h"
#include "core/common/uitext.h"
#include "core/common/workdeadline.h"
#include "core/service/serviceconfig.h"
#include "ui/dialogs/warndlg.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>

#include <chrono>
#include <thread>

namespace {

constexpr int kCancel = 1019;
constexpr int kReportUnreadable = 4094;
constexpr int kReading = 5053;
// A fetch from a nearby service ends before a window could be noticed; only a slower one gets it.
constexpr int kShowProgressAfterMs = 400;

} // namespace

namespace ReportLoading {

std::unique_ptr<QProgressDialog> progressWindow(QWidget* window)
{
    const UiResources& texts = UiResources::instance();
    auto progress = std::make_unique<QProgressDialog>(texts.text(kReading), texts.text(kCancel), 0, 0, window);
    progress->setWindowTitle(QApplication::applicationDisplayName());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(kShowProgressAfterMs);
    progress->setValue(0);
    // Made while its owner takes no input, it must still take the click on its own button.
    progress->setEnabled(true);
    // Escape reaches the window as a key even when it is not the active one, and then only closes it.
    QObject::connect(progress.get(), &QDialog::rejected, progress.get(), &QProgressDialog::canceled);
    return progress;
}

void runWithProgress(QWidget* parent, const std::function<void(QProgressDialog&)>& setUp,
                     const std::function<void()>& cancel, const std::function<void(const PostUpdate&)>& work)
{
    // Input to the window is refused rather than queued, so nothing re-enters the page while it waits.
    const QPointer<QWidget> window = parent != nullptr ? parent->window() : nullptr;
    if (window) {
        window->setEnabled(false);
    }
    std::unique_ptr<QProgressDialog> progress = progressWindow(window);
    // The window owns it as well and takes it along should it go while the loop runs.
    const QPointer<QProgressDialog> progressAlive = progress.get();
    if (setUp) {
        setUp(*progress);
    }
    // The progress window closes at once; the work notices within a second and the loop ends with it.
    QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), cancel);
    QEventLoop loop;
    // Updates go to the GUI thread through the loop, which outlives the worker, and find the progress
    // window only while it is there.
    const PostUpdate post = [&loop, progressAlive](const Update& update) {
        QMetaObject::invokeMethod(
            &loop,
            [progressAlive, update] {
                if (progressAlive) {
                    update(*progressAlive);
                }
            },
            Qt::QueuedConnection);
    };
    std::jthread worker([&work, &post, &loop] {
        work(post);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    loop.exec();
    worker.join();
    QApplication::restoreOverrideCursor();
    if (!progressAlive) {
        (void)progress.release();
    }
    progress.reset();
    if (window) {
        window->setEnabled(true);
    }
}

std::optional<ReportDocument> load(QWidget* parent, const ReportInformation& report)
{
    WorkDeadline deadline(std::chrono::milliseconds(ServiceConfig::instance().values().requestDeadlineMs));
    ReportFetch::Fetched fetched;
    // Taken before the wait: the window may go while it runs.
    const QPointer<QWidget> window = parent != nullptr ? parent->window() : nullptr;
    runWithProgress(
        parent, {}, [&deadline] { deadline.cancel(); },
        [&fetched, &report, &deadline](const PostUpdate&) { fetched = ReportFetch::fetch(report, deadline); });
    if (deadline.cancelled()) {
        return std::nullopt;
    }
    if (!fetched.document) {
        const UiResources& texts = UiResources::instance();
        CWarnDlg::run(UiText::filled(kReportUnreadable, fetched.failure), texts.text(Prompter::kTitleNotice),
                      texts.text(Prompter::kButtonOk), window);
        return std::nullopt;
    }
    return std::move(fetched.document);
}

} // namespace ReportLoading
