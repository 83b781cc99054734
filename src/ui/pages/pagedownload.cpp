/*
 * Drives the download page. Searches page the remote catalogue through m_remote on the query
 * thread, and showLoadedRows turns the loaded records into list rows. Queue signals then keep each
 * row's note, the progress bar, the status text and the Start and Cancel buttons up to date.
 * Selected records are added to or removed from the queue.
 */
#include "ui/pages/pagedownload.h"

#include "core/common/appsettings.h"
#include "core/common/prompter.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/quality/backgroundanalysis.h"
#include "core/transfer/transferjob.h"
#include "ui/ctrl/listdownloaddatactrl.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/listpageparts.h"
#include "ui/pages/transferqueuebridge.h"

#include <QItemSelectionModel>

namespace {

constexpr int kLayout = 171;
constexpr int kTransferStatus = 3017;
constexpr int kAlreadyLocal = 4015;
constexpr int kDownloadFailed = 4016;
constexpr int kQueryFailed = 4025;
constexpr int kStatusNotHere = 3;
constexpr int kStatusDownloaded = 5;

// A row shows as downloaded only when IsDownLoadOver returns 1 for the user; any other value shows
// it as not here.
DownloadListRow listRow(const DataFileInformation& record, const QString& userNumber)
{
    DownloadListRow row;
    row.fileName = record.m_fileName;
    row.fileSize = record.SizeText();
    row.startTime = record.m_startTime;
    row.duration = ListPageParts::durationText(record.m_duration);
    row.uploadTime = record.m_uploadTime;
    row.name = record.m_personName;
    row.status = record.IsDownLoadOver(userNumber) == 1 ? kStatusDownloaded : kStatusNotHere;
    return row;
}

} // namespace

CPageDownload::CPageDownload(Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , m_prompter(prompter)
    , m_view(ListPageParts::addPageView(*this, kLayout))
    , m_list(new CListDownLoadDataCtrl)
    , m_remote(AppSettings::instance().dataRoot())
    , m_queue(new TransferQueueBridge(TransferDirection::Download, this))
    , m_paging(this, *m_view, {StartTime, EndTime, List, Pager, kQueryFailed}, m_list, prompter,
               {[this](int page) -> ListQueryThread::Query {
                    // The page number and the search times are copied when the query is built, so
                    // a later search cannot change a query that has already started; setTimes then
                    // runs on the query thread.
                    return [this, page, from = m_fromTime, to = m_toTime] {
                        m_remote.setTimes(from, to);
                        return m_remote.GetDownLoadQueryData(page);
                    };
                },
                [this] {
                    m_remote.updatePageCount();
                    return m_remote.m_pageCount;
                },
                [this] { showLoadedRows(); }})
{
    m_list->insertDefaultColumns();
    // The list draws from m_rows through this pointer, so m_rows must stay in step with the count
    // given to setItemCount.
    m_list->setRows(&m_rows);
    // Several recordings can be downloaded with one command: they join the queue.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both buttons stay disabled until updateButtons runs on a selection or queue change.
    m_view->enableItem(Start, false);
    m_view->enableItem(Cancel, false);
    connect(m_view, &LayoutView::itemClicked, this, &CPageDownload::onItemClicked);
    connect(m_list, &CListViewVirtualOwner::rowSelectionChanged, this, &CPageDownload::updateButtons);
    // eventArrived drives the progress bar and the status text; tryEnded reports how each attempt
    // ended.
    connect(m_queue, &TransferQueueBridge::eventArrived, this, &CPageDownload::onTransferEvent);
    connect(m_queue, &TransferQueueBridge::tryEnded, this, &CPageDownload::entryEnded);
    // Each finished download is handed to the analysis as a one-key list, and only when an
    // analysis is set.
    connect(m_queue, &TransferQueueBridge::recordingDownloaded, this, [this](const RecordingKey& key) {
        if (m_analysis)
            m_analysis->analyseImported({key});
    });
    connect(m_queue, &TransferQueueBridge::rowsChanged, this, &CPageDownload::showQueueNotes);
}

CPageDownload::~CPageDownload()
{
    // The download thread may be waiting for this thread: it is let go before the queue joins it.
    m_queue->shutDown();
}

bool CPageDownload::transferRunning() const
{
    return m_queue->isMoving();
}

void CPageDownload::stopTransfer()
{
    m_queue->shutDown();
}

int CPageDownload::queuedTransfers() const
{
    return m_queue->pendingCount();
}

// Unlike transferRunning, a queue holding only waiting entries also counts as downloading.
bool CPageDownload::isDownloading() const
{
    return m_queue->isMoving() || m_queue->pendingCount() > 0;
}

void CPageDownload::onItemClicked(int id)
{
    switch (id) {
    case Search:
        search();
        break;
    case Start:
        startDownload();
        break;
    case Cancel:
        cancelDownloads();
        break;
    default:
        break;
    }
}

void CPageDownload::search()
{
    // The first search after a login opens the user's queue.
    const QString user = CurrentUser::userNumber();
    // The queue is opened only when a user number exists and the queue is not already open; a
    // search before login leaves it closed.
    if (!m_queue->isOpen() && !user.isEmpty())
        m_queue->open(user);
    // The field times are stored before the search, so each query the paging starts picks them up.
    m_fromTime = m_paging.fromTime();
    m_toTime = m_paging.toTime();
    m_paging.search();
}

void CPageDownload::showLoadedRows()
{
    m_records = m_remote.m_records;
    // Rows are rebuilt one per record in the same order, so a row index is also the record index
    // for the notes and the selection.
    m_rows.clear();
    const QString user = CurrentUser::userNumber();
    for (const DataFileInformation& record : std::as_const(m_records))
        m_rows.append(listRow(record, user));
    m_list->setItemCount(int(m_rows.size()));
    showQueueNotes();
}

void CPageDownload::showQueueNotes()
{
    const TransferQueueBridge::ListNotes shown = m_queue->notesOf(m_records);
    // Rows and notes are paired by index, since both come from m_records.
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        m_rows[row].queueNote = shown.notes.at(row);
    m_runningIndex = shown.runningIndex;
    m_running = shown.running;
    m_list->viewport()->update();
    updateButtons();
}

QList<DataFileInformation> CPageDownload::selectedRecords() const
{
    return ListPageParts::selectedRecords(*m_list, m_records);
}

void CPageDownload::updateButtons()
{
    // Start offers itself for rows not queued; cancel for queued rows, or for the whole queue.
    const QList<TransferQueue::Row> queue = m_queue->rows();
    bool startable = false;
    bool queuedSelected = false;
    for (const DataFileInformation& record : selectedRecords()) {
        // Each selected record is matched against the queue rows read once before the loop.
        const std::optional<TransferQueue::Row> queued = TransferQueueBridge::find(queue, record);
        queuedSelected = queuedSelected || queued.has_value();
        // A refused one may be queued again.
        startable = startable || !queued || queued->state == TransferQueue::State::Refused;
    }
    // Cancel is also enabled when any entry is not refused: with one waiting and one refused entry
    // and nothing selected, pending is true, and Cancel then empties the queue.
    const bool pending = std::any_of(queue.begin(), queue.end(), [](const TransferQueue::Row& row) {
        return row.state != TransferQueue::State::Refused;
    });
    m_view->enableItem(Start, startable);
    m_view->enableItem(Cancel, queuedSelected || pending);
}

void CPageDownload::startDownload()
{
    bool alreadyLocal = false;
    for (const DataFileInformation& record : selectedRecords()) {
        // Records already downloaded are skipped and reported in a single warning after the loop,
        // however many there were.
        if (record.IsDownLoadOver(CurrentUser::userNumber()) == 1) {
            alreadyLocal = true;
            continue;
        }
        if (!m_queue->add(record))
            ListPageParts::warn(m_prompter, kDownloadFailed);
    }
    if (alreadyLocal)
        ListPageParts::warn(m_prompter, kAlreadyLocal);
    updateButtons();
}

void CPageDownload::cancelDownloads()
{
    bool removed = false;
    const QList<TransferQueue::Row> queue = m_queue->rows();
    for (const DataFileInformation& record : selectedRecords()) {
        // Only selected records found in the queue are removed; when none are, the whole queue is
        // emptied, so selecting only rows that are not queued clears every entry.
        if (TransferQueueBridge::find(queue, record)) {
            m_queue->remove(record);
            removed = true;
        }
    }
    if (!removed)
        m_queue->removeAll();
    updateButtons();
}

void CPageDownload::onTransferEvent(int code, int percent)
{
    switch (code) {
    case TransferEvent::Started:
        // Started sets the bar to the event's percent and blanks the status text before the first
        // progress event.
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        m_view->showItem(Progress, true);
        m_view->showItem(Status, true);
        m_view->setItemText(Status, QString());
        showQueueNotes();
        break;
    case TransferEvent::Progress: {
        const DataFileTransfer& transfer = m_queue->transfer();
        // The status template is filled with the transfer speed and the remaining time as a
        // duration.
        m_view->setItemText(
            Status, UiText::filled(UiResources::instance().text(kTransferStatus),
                                   {transfer.SpeedText(), ListPageParts::durationText(transfer.m_remaining.load())}));
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        // The note is renewed only when the running row is on the shown page, from the cached
        // queue row with the new percent.
        if (m_runningIndex >= 0) {
            m_running.percent = percent;
            m_rows[m_runningIndex].queueNote = m_queue->noteOf(m_running);
            m_list->viewport()->update();
        }
        break;
    }
    default: // finished (the catalogue row is there), failed or stopped: the queue tells what comes next
        m_view->showItem(Progress, false);
        m_view->showItem(Status, false);
        // A finished download marks its row as downloaded and clears its note at once, without
        // reloading the list.
        if (code == TransferEvent::Finished && m_runningIndex >= 0) {
            m_rows[m_runningIndex].status = kStatusDownloaded;
            m_rows[m_runningIndex].queueNote.clear();
            m_list->viewport()->update();
        }
        break;
    }
}

void CPageDownload::entryEnded(const QString& fileName, int ending, const QString& reason, qint64 retryInMs)
{
    ListPageParts::showTryEnded(*m_view, Status, m_prompter, kDownloadFailed, fileName, ending, reason, retryInMs);
    showQueueNotes();
}

void CPageDownload::clear()
{
    // The queue stays in the database and goes on at the user's next login.
    m_queue->close();
    m_paging.reset();
    m_rows.clear();
    m_records.clear();
    // With -1, a late progress or finished event touches no row of the emptied list.
    m_runningIndex = -1;
    m_view->enableItem(Start, false);
    m_view->enableItem(Cancel, false);
}
