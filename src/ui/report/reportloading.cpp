#include "ui/report/reportloading.h"

#include "core/data/reportinformation.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>

#include <optional>
#include <thread>

namespace {

constexpr int kReading = 5053;
// A fetch from a nearby service ends before a window could be noticed; only a slower one gets it.
constexpr int kShowProgressAfterMs = 400;

} // namespace

namespace ReportLoading {

std::unique_ptr<QProgressDialog> progressWindow(QWidget* window)
{
    auto progress = std::make_unique<QProgressDialog>(UiResources::instance().text(kReading), QString(), 0, 0, window);
    progress->setWindowTitle(QApplication::applicationDisplayName());
    progress->setCancelButton(nullptr);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(kShowProgressAfterMs);
    progress->setValue(0);
    return progress;
}

ReportDocument load(QWidget* parent, const ReportInformation& report)
{
    ReportInformation filled = report;
    std::optional<QList<QByteArray>> strips;
    QEventLoop loop;
    std::jthread worker([&filled, &strips, &loop] {
        QString message;
        filled.reportQuery(message);
        strips = ReportDocument::fetchStrips(filled.dataId);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // Input to the window is refused rather than queued, so nothing re-enters the page while it waits.
    const QPointer<QWidget> window = parent != nullptr ? parent->window() : nullptr;
    if (window) {
        window->setEnabled(false);
    }
    std::unique_ptr<QProgressDialog> progress = progressWindow(window);
    // The window owns it as well and takes it along should it go while the loop runs.
    const QPointer<QProgressDialog> progressAlive = progress.get();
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
    return ReportDocument(std::move(filled), ReportPageOptions::fromSettings(), strips.value_or(QList<QByteArray>()));
}

} // namespace ReportLoading
