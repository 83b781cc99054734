/*
 * Renders the download, report and options pages, a batch summary dialog and the queue footer from
 * made-up rows. A text lookup is installed first so that the queue notes and dialog texts resolve,
 * and it is cleared at the end. The row lists live in this function and are handed to each list by
 * pointer. Each page detaches them with setRows(nullptr) before it goes out of scope.
 */
#include "galleryremote.h"

#include "galleryqueue.h"

#include "ui/ctrl/listdownloaddatactrl.h"
#include "ui/ctrl/listexpertreportctrl.h"
#include "ui/ctrl/owneredit.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/dialogs/guiprompter.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/pagedownload.h"
#include "ui/pages/pageoptions.h"
#include "ui/pages/pagereport.h"
#include "ui/pages/transferqueuebridge.h"
#include "ui/report/reportbatchsummarydlg.h"

#include "core/common/uitext.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>

namespace {

// The size of a page inside the main window's remote-data and settings tabs.
constexpr QSize kPageSize{1100, 520};

// Each page is shot at the same size and named after its layout number, e.g. "171-<prefix>.png".
bool save(QWidget& page, const QString& folder, const QString& prefix, int layout)
{
    page.resize(kPageSize);
    page.show();
    QApplication::processEvents();
    return page.grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(layout).arg(prefix)));
}

// Looks up the field by an object name equal to its id. A missing field is left alone.
void fill(QWidget& page, int id, const QString& text)
{
    if (auto* field = page.findChild<COwnerEdit*>(QString::number(id)))
        field->setFieldText(text);
}

void showPage(CPagerCtrlEx& pager, int current, int last)
{
    pager.setCurrentPage(current);
    pager.setLastPage(last);
    pager.updateDisplay();
}

const QString kNames[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王小明"),
                          QStringLiteral("Chen Mei"), QStringLiteral("欧阳晓峰")};

// The download list's states: downloaded, downloading, waiting, retrying with its reason, failed with its
// reason, then rows not on this PC (every fourth downloaded).
void addDownloadState(DownloadListRow& row, int index, const TransferQueueBridge& queue)
{
    using State = TransferQueue::State;
    const State states[] = {State::Running, State::Waiting, State::Retrying, State::Refused, State::Waiting};
    row.status = index % 4 == 0 ? 5 : 3;
    if (index >= 1 && index <= 5)
        row.queueNote = queue.noteOf(Gallery::queueRow(TransferDirection::Download, row.fileName, states[index - 1]));
}

} // namespace

namespace Gallery {

int renderRemotePages(const QString& folder, const QString& prefix)
{
    GuiPrompter prompter;
    int written = 0;
    // The queue's notes and reasons come through the lookup the program installs at start.
    const StringTable strings = UiResources::instance().strings();
    // The lookup holds its own copy of the string table, so it stays valid after this function
    // returns.
    UiText::setLookup([strings](int id) { return strings.text(id); });
    const TransferQueueBridge downloadQueue(TransferDirection::Download, nullptr);

    QList<DownloadListRow> downloads;
    QList<ReportListRow> reports;
    // Fourteen rows, one per day. For i = 3 the size reads "51.33 MB": 30 + 3 × 7 = 51, and 33 %
    // 100 = 33, padded to two digits.
    for (int i = 0; i < 14; ++i) {
        const QString file = QStringLiteral("202606%1").arg(10 + i) + QStringLiteral("083000_01.rcd");
        const QString start = QStringLiteral("2026-06-%1 08:30:00").arg(10 + i);
        const QString duration = QStringLiteral("%1:15:00").arg(20 + i);
        const QString uploaded = QStringLiteral("2026-06-%1 10:05:00").arg(11 + i);
        DownloadListRow row;
        row.fileName = file;
        row.fileSize = QStringLiteral("%1.%2 MB").arg(30 + i * 7).arg(i * 11 % 100, 2, 10, QLatin1Char('0'));
        row.startTime = start;
        row.duration = duration;
        row.uploadTime = uploaded;
        row.name = kNames[i % 5];
        addDownloadState(row, i, downloadQueue);
        downloads.append(row);
        // Report statuses cycle through 5, 6 and 7.
        reports.append({5 + i % 3, file, start, duration, uploaded, QStringLiteral("2026-06-%1 16:40:00").arg(12 + i),
                        kNames[i % 5]});
    }
    {
        CPageDownload page(prompter);
        page.list().setRows(&downloads);
        page.list().setItemCount(int(downloads.size()));
        // Several rows chosen: downloading, waiting and one not queued yet.
        for (int row : {1, 2, 7}) {
            page.list().selectionModel()->select(page.list().model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // The pager shows page 0 with 2 as its last page.
        showPage(page.pager(), 0, 2);
        fill(page, CPageDownload::StartTime, QStringLiteral("2026-06-01 00:00:00"));
        page.view().setItemAttribute(CPageDownload::Progress, QStringLiteral("value"), QStringLiteral("42"));
        page.view().showItem(CPageDownload::Progress, true);
        // The transfer state: speed first, then the time left.
        QString status = UiResources::instance().text(3017);
        // The first "%s" takes the speed. The second call then replaces every remaining "%s" with
        // the time left, so the order of the two calls matters.
        status.replace(status.indexOf(QLatin1String("%s")), 2, QStringLiteral("1.25 MB/s"));
        status.replace(QLatin1String("%s"), QStringLiteral("00:01:37"));
        page.view().setItemText(CPageDownload::Status, status);
        page.view().showItem(CPageDownload::Status, true);
        page.view().enableItem(CPageDownload::Start, true);
        page.view().enableItem(CPageDownload::Cancel, true);
        written += save(page, folder, prefix, 171) ? 1 : 0;
        page.list().setRows(nullptr);
    }
    {
        CPageReport page(prompter);
        page.list().setRows(&reports);
        page.list().setItemCount(int(reports.size()));
        page.list().selectRow(1);
        showPage(page.pager(), 1, 3);
        // An organisation account sees the name and telephone filters.
        for (int id : {CPageReport::NameLabel, CPageReport::Name, CPageReport::PhoneLabel, CPageReport::Phone}) {
            page.view().showItem(id, true);
            if (QWidget* field = page.findChild<COwnerEdit*>(QString::number(id)))
                field->show();
        }
        fill(page, CPageReport::Name, QStringLiteral("欧阳晓峰"));
        fill(page, CPageReport::Phone, QStringLiteral("13800000000"));
        written += save(page, folder, prefix, 172) ? 1 : 0;
        // Several reports chosen to be saved as PDF files in one go.
        page.list().clearSelection();
        for (int row : {0, 2, 3}) {
            page.list().selectionModel()->select(page.list().model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QApplication::processEvents();
        written += page.grab().save(QDir(folder).filePath(QStringLiteral("172-batch-%1.png").arg(prefix))) ? 1 : 0;
        page.list().setRows(nullptr);
    }
    {
        // What such a batch came to: two saved, one refused by the service, one stopped. The dialog's
        // texts come through the lookup the program installs at start.
        std::vector<ReportBatch::Outcome> outcomes;
        // Rows 0 and 1 are written, row 2 carries text 4000 as its failure, and row 3 is stopped.
        for (int i = 0; i < 4; ++i) {
            ReportBatch::Outcome outcome;
            const QString day = QString::number(10 + i);
            outcome.path = QDir(QStringLiteral("/home/chen/报告"))
                               .filePath(kNames[i] + QStringLiteral(" 2026-06-") + day
                                         + QStringLiteral(" 08-30-00 202606") + day + QStringLiteral("083000_01.pdf"));
            outcome.written = i < 2;
            outcome.failure = i == 2 ? UiResources::instance().text(4000) : QString();
            outcome.stopped = i == 3;
            outcomes.push_back(outcome);
        }
        CReportBatchSummaryDlg summary(QStringLiteral("/home/chen/报告"), outcomes);
        summary.show();
        QApplication::processEvents();
        written += summary.grab().save(QDir(folder).filePath(QStringLiteral("reportbatch-summary-%1.png").arg(prefix)))
                       ? 1
                       : 0;
    }
    {
        CPageOptions page(prompter);
        // The minutes field is filled before the page is shown and grabbed.
        fill(page, CPageOptions::Minutes, QStringLiteral("60"));
        written += save(page, folder, prefix, 110) ? 1 : 0;
    }
    // The footer's files are added to the count while the lookup is still installed.
    written += renderQueueFooter(folder, prefix);
    // Removes the lookup so that later renders do not read this string table.
    UiText::setLookup({});
    return written;
}

} // namespace Gallery
