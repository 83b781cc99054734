/*
 * Makes up transfer-queue rows in each state and renders the footer's queue line from them.
 * queueRow fills a row's percent, reason or retry time according to its state. TransferQueueBridge
 * then turns lists of such rows into one summary line per direction, which the footer layout
 * shows.
 */
#include "galleryqueue.h"

#include "core/transfer/queueclock.h"
#include "core/transfer/transferreason.h"
#include "ui/kui/layoutview.h"
#include "ui/pages/transferqueuebridge.h"

#include <QApplication>
#include <QDir>

namespace Gallery {

TransferQueue::Row queueRow(TransferDirection direction, const QString& fileName, TransferQueue::State state)
{
    TransferQueue::Row row;
    row.entry.direction = direction;
    row.entry.record.m_fileName = fileName;
    row.state = state;
    // A failed try is described only for the retrying and refused rows, which take its text as
    // their reason.
    FailedTry failed;
    failed.direction = direction;
    failed.host = QStringLiteral("192.168.10.20");
    failed.port = 9001;
    switch (state) {
    case TransferQueue::State::Running:
        row.percent = 42;
        break;
    case TransferQueue::State::Retrying:
        failed.transport = TransportFailure::Unreachable;
        row.reason = describeFailedTry(failed).text;
        // The retry time is 30 s ahead on the same steady clock the queue reads.
        row.retryAtMs = SteadyQueueClock().nowMs() + 30000;
        break;
    case TransferQueue::State::Refused:
        failed.transport = TransportFailure::NotARecording;
        row.reason = describeFailedTry(failed).text;
        break;
    // A waiting row keeps the defaults of Row: no percent, no reason and no retry time.
    case TransferQueue::State::Waiting:
        break;
    }
    return row;
}

int renderQueueFooter(const QString& folder, const QString& prefix)
{
    using State = TransferQueue::State;
    // One running upload, one waiting and one retrying make up the upload summary.
    const QString uploads = TransferQueueBridge::summaryOf(
        TransferDirection::Upload,
        {queueRow(TransferDirection::Upload, QStringLiteral("20260614083000R.rcd"), State::Running),
         queueRow(TransferDirection::Upload, QStringLiteral("20260615083000R.rcd"), State::Waiting),
         queueRow(TransferDirection::Upload, QStringLiteral("20260616083000R.rcd"), State::Retrying)});
    const QString downloads = TransferQueueBridge::summaryOf(
        TransferDirection::Download,
        {queueRow(TransferDirection::Download, QStringLiteral("20260610083000_01.rcd"), State::Waiting)});
    LayoutView footer;
    footer.buildResource(105);
    footer.resize(1100, 50);
    footer.show();
    int written = 0;
    // One queue at work, then both (as the main window shows them: the line may end in an ellipsis).
    for (const auto& [name, line] :
         {std::pair{QStringLiteral("footer-queue"), uploads},
          std::pair{QStringLiteral("footer-queues"), TransferQueueBridge::footerLine(uploads, downloads)}}) {
        // Sets item 3002 and shows it before the events are handled, so the grab contains the new
        // line.
        footer.setItemLine(3002, line);
        footer.showItem(3002, true);
        QApplication::processEvents();
        written += footer.grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name, prefix))) ? 1 : 0;
    }
    return written;
}

} // namespace Gallery
