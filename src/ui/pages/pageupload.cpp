/*
 * Lists the local recordings that can be uploaded, one page at a time, and feeds the selected ones
 * to an upload queue. search() builds the filter into m_records, and startQuery runs
 * UploadListQuery for a page. Only one query runs at a time: a later request waits in
 * m_pendingPage, and m_queryGeneration drops results from queries started before a reset. Signals
 * from TransferQueueBridge drive the progress bar, the status text, each row's status and queue
 * note, and the upload and cancel buttons. The queue opens at the first search after a login,
 * closes in clear(), and is shut down by stopTransfer and the destructor.
 */
#include "ui/pages/pageupload.h"

#include "core/common/durationtext.h"
#include "core/common/localtimetext.h"
#include "core/common/log.h"
#include "core/common/prompter.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/recorder/clockfile.h"
#include "core/recorder/recorderstate.h"
#include "core/transfer/transferjob.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/ctrl/searchedit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/listpageparts.h"
#include "ui/pages/transferqueuebridge.h"
#include "ui/pages/uploadlistquery.h"
#include "ui/pages/uploadqualitycolumn.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kLayout = 170;
constexpr int kStartHint = 3014;
constexpr int kEndHint = 3015;
constexpr int kTransferStatus = 3017;
constexpr int kFileMissing = 4011;
constexpr int kUploadFailed = 4012;
constexpr int kQueryFailed = 4120;
constexpr int kClockSet = 4121;
constexpr int kClockFailed = 4122;
constexpr int kTitleError = 4123;
// Only a general user may upload without the subject's data.
constexpr int kGeneralUser = 4;

QString text(int id)
{
    return UiResources::instance().text(id);
}

// Builds one display row. The queue note is left empty here; showQueueNotes fills it after each
// query.
UploadListRow listRow(const DataFileInformation& record)
{
    UploadListRow row;
    row.fileName = record.m_fileName;
    row.fileSize = record.SizeText();
    row.startTime = record.m_startTime;
    row.duration = ListPageParts::durationText(record.m_duration);
    row.status = record.m_status;
    row.name = record.m_personName;
    return row;
}

} // namespace

CPageUpload::CPageUpload(Prompter& boxes, QWidget* parent)
    : QWidget(parent)
    , m_boxes(boxes)
    , m_view(new LayoutView(this))
    , m_query(std::make_unique<UploadListQuery>(this))
    , m_queue(new TransferQueueBridge(TransferDirection::Upload, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The resource must be built before addSearchField and hostWidget, which look up the items it
    // creates.
    m_view->buildResource(kLayout);

    m_start = addSearchField(StartTime, kStartHint);
    m_end = addSearchField(EndTime, kEndHint);

    m_pager = new CPagerCtrlEx(Pager);
    m_pager->setObjectName(QString::number(Pager));
    m_pager->setNotify(this);
    m_pager->reset();
    m_view->hostWidget(Pager, m_pager);

    m_list = new CListUpLoadDataCtrl;
    m_list->setObjectName(QString::number(List));
    m_list->insertDefaultColumns();
    m_list->setRows(&m_rows);
    // The quality column attaches to the list; queryDone hands it each page's records and
    // qualities.
    m_quality = new UploadQualityColumn(*m_list, this);
    m_view->hostWidget(List, m_list);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CPageUpload::onSelectionChanged);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Only a row inside the current records that has a local path asks for its recording to be
        // opened.
        if (index.row() >= 0 && index.row() < records().size() && !records()[index.row()].m_localPath.isEmpty())
            Q_EMIT recordingOpenRequested(records()[index.row()].m_localPath);
    });

    // Both status boxes start checked, which maps to Filter::All at the first search.
    m_view->setItemCheck(Other, true);
    m_view->setItemCheck(NotUploaded, true);
    enableUploadButtons(false, false);
    connect(m_view, &LayoutView::itemClicked, this, &CPageUpload::onItemClicked);
    connect(m_queue, &TransferQueueBridge::eventArrived, this, &CPageUpload::handleTransferEvent);
    connect(m_queue, &TransferQueueBridge::tryEnded, this, &CPageUpload::entryEnded);
    connect(m_queue, &TransferQueueBridge::rowsChanged, this, &CPageUpload::showQueueNotes);
}

CSearchEdit* CPageUpload::addSearchField(Item id, int hintId)
{
    // The date panel opens below the field, beyond the field's own area: the field is a child of the
    // area's band and follows the area's place.
    QWidget* area = m_view->item(id);
    auto* field = new CSearchEdit(&m_boxes, area->parentWidget());
    area->setObjectName(QStringLiteral("area%1").arg(id));
    field->setObjectName(QString::number(id));
    field->setHint(text(hintId));
    // The field takes the area's geometry now; eventFilter keeps it in step afterwards.
    field->setGeometry(area->geometry());
    field->raise();
    area->installEventFilter(this);
    return field;
}

bool CPageUpload::eventFilter(QObject* watched, QEvent* event)
{
    // On a move or resize of either watched area, the matching field copies the area's geometry.
    // The event is always passed on to QWidget::eventFilter, so it is never consumed here.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        for (CSearchEdit* field : {m_start, m_end}) {
            if (field && watched == m_view->item(field == m_start ? StartTime : EndTime))
                field->setGeometry(static_cast<QWidget*>(watched)->geometry());
        }
    }
    return QWidget::eventFilter(watched, event);
}

CPageUpload::~CPageUpload()
{
    // The transfer thread may be waiting for this thread: it is let go before the queue joins it.
    m_queue->shutDown();
}

void CPageUpload::setBackgroundAnalysis(BackgroundAnalysis* analysis)
{
    m_quality->setAnalysis(analysis);
}

void CPageUpload::onItemClicked(int id)
{
    switch (id) {
    case Other:
    case NotUploaded:
        // Search is disabled while both status boxes are unchecked.
        m_view->enableItem(Search, m_view->itemCheck(Other) || m_view->itemCheck(NotUploaded));
        break;
    case Search:
        search();
        break;
    case Upload:
        uploadClicked();
        break;
    case QuickUpload:
        quickUploadClicked();
        break;
    case Cancel:
        stopUploads();
        break;
    case DeviceClock:
        setClock();
        break;
    default:
        break;
    }
}

void CPageUpload::reload()
{
    search();
}

void CPageUpload::search()
{
    // A time of 0 counts as no bound: only a non-zero value sets the from or to part of the filter
    // text.
    const qint64 from = LocalTimeTextSeconds(m_start->readText());
    const qint64 to = LocalTimeTextSeconds(m_end->readText());
    const bool other = m_view->itemCheck(Other);
    const bool notUploaded = m_view->itemCheck(NotUploaded);
    using Filter = DataFileInfoList::StatusFilter;
    // Maps the boxes as follows: both checked gives All, only Other gives Uploaded, only
    // NotUploaded gives NotUploaded, and neither gives Other.
    const Filter filter =
        other ? (notUploaded ? Filter::All : Filter::Uploaded) : (notUploaded ? Filter::NotUploaded : Filter::Other);
    m_records.m_filterText = DataFileInfoList::UploadFilterText(from != 0, to != 0, filter);
    m_records.m_fromTime = from;
    m_records.m_toTime = to;
    m_records.m_userNumber = CurrentUser::userNumber();
    // The first search after a login opens the user's queue.
    if (!m_queue->isOpen() && !m_records.m_userNumber.isEmpty() && !m_closing)
        m_queue->open(m_records.m_userNumber);
    // A new search starts again at page 1 with no selection.
    m_list->clearSelection();
    startQuery(1);
}

void CPageUpload::reloadShownPage()
{
    // The pager counts pages from 0 and queries count from 1, so pager page 0 reloads query page
    // 1.
    startQuery(m_pager->currentPage() + 1);
}

void CPageUpload::startQuery(int page)
{
    // Before the first search after a login there is no filter, and with it no user to list.
    if (m_records.m_filterText.isEmpty())
        return;
    // While a page is loading, a new request only replaces the pending page, so after the current
    // query only the latest request runs.
    if (m_loadingPage != 0) {
        m_pendingPage = page;
        return;
    }
    m_loadingPage = page;
    // Each query carries the generation it started in; clear() increments the counter, so results
    // that arrive later are dropped.
    const int generation = ++m_queryGeneration;
    m_query->start(m_records, page, [this, generation](const UploadListPage& result) {
        // A query that ran across a reset lists the previous user's rows.
        if (generation == m_queryGeneration)
            queryDone(result);
    });
}

void CPageUpload::queryDone(const UploadListPage& result)
{
    if (!result.ok) {
        // The loading page stays set: no further query until the next reset.
        m_pendingPage = 0;
        warn(kQueryFailed, Prompter::kTitleNotice);
        return;
    }
    // Only the answer for page 1 resets the pager. For example, pageCount 5 gives last page index
    // 4, and pageCount 0 gives 0.
    if (result.page == 1) {
        m_records.m_pageCount = result.pageCount;
        m_pager->setCurrentPage(0);
        m_pager->setLastPage(std::max(0, result.pageCount - 1));
        m_pager->updateDisplay();
    }
    // The busy mark is cleared before the pending check, so the pending startQuery below can run.
    m_loadingPage = 0;
    m_records.m_records = result.records;
    m_rows.clear();
    for (const DataFileInformation& record : result.records)
        m_rows.append(listRow(record));
    m_quality->showPage(result.records, result.qualities, m_records.m_userNumber);
    // The new rows come with no selection, so both upload buttons are disabled until the user
    // selects again.
    m_selectedRow = -1;
    m_list->setItemCount(int(m_rows.size()));
    m_view->enableItem(QuickUpload, false);
    m_view->enableItem(Upload, false);
    showQueueNotes();
    // exchange clears m_pendingPage before startQuery, which could otherwise store the same page
    // again.
    if (m_pendingPage != 0)
        startQuery(std::exchange(m_pendingPage, 0));
}

bool CPageUpload::OnPageChanged(int page, int)
{
    // Returns false and starts nothing while a page is loading. Otherwise it queries the given
    // zero-based page plus one and returns true.
    m_list->clearSelection();
    if (m_loadingPage != 0)
        return false;
    startQuery(page + 1);
    return true;
}

void CPageUpload::clear()
{
    // The queue stays in the database and goes on at the user's next login.
    m_queue->close();
    m_start->setFieldText(QString());
    m_start->setHint(text(kStartHint));
    m_end->setFieldText(QString());
    m_end->setHint(text(kEndHint));
    m_rows.clear();
    m_quality->clear();
    m_list->setItemCount(0);
    m_selectedRow = -1;
    m_pager->reset();
    m_pager->updateDisplay();
    m_records.m_records.clear();
    m_records.m_pageCount = 0;
    // With the filter text empty, startQuery does nothing until the next search.
    m_records.m_filterText.clear();
    m_records.m_userNumber.clear();
    enableUploadButtons(false, false);
    // Zeroing both page marks and incrementing the generation lets a still-running query finish
    // without showing the previous user's rows.
    m_loadingPage = 0;
    m_pendingPage = 0;
    ++m_queryGeneration;
}

void CPageUpload::onSelectionChanged(const QItemSelection& selected)
{
    const QModelIndexList rows = selected.indexes();
    // m_selectedRow becomes the last index of the newly selected range; a pure deselection leaves
    // it unchanged.
    if (!rows.isEmpty())
        m_selectedRow = rows.last().row();
    updateButtons();
}

void CPageUpload::updateButtons()
{
    // Upload offers itself for rows not uploaded and not queued; cancel for queued rows, or for the
    // whole queue when nothing queued is selected.
    bool uploadable = false;
    bool queuedSelected = false;
    const QList<TransferQueue::Row> queue = m_queue->rows();
    for (const DataFileInformation& record : selectedRecords()) {
        const std::optional<TransferQueue::Row> queued = TransferQueueBridge::find(queue, record);
        queuedSelected = queuedSelected || queued.has_value();
        // A refused one may be queued again.
        const bool free = !queued || queued->state == TransferQueue::State::Refused;
        // A status below 2 counts as not uploaded; showRunningStatus gives 2 to a finished upload.
        uploadable = uploadable || (free && record.m_status < 2);
    }
    // Any queue row that is not refused keeps Cancel enabled even with nothing selected. A queue
    // holding only refused rows enables Cancel only when one of them is selected.
    const bool pending = std::any_of(queue.begin(), queue.end(), [](const TransferQueue::Row& row) {
        return row.state != TransferQueue::State::Refused;
    });
    enableUploadButtons(uploadable, queuedSelected || pending);
}

void CPageUpload::enableUploadButtons(bool uploadEnabled, bool cancelEnabled)
{
    m_view->enableItem(QuickUpload, uploadEnabled);
    m_view->enableItem(Upload, uploadEnabled);
    m_view->enableItem(Cancel, cancelEnabled);
}

QList<DataFileInformation> CPageUpload::selectedRecords() const
{
    return ListPageParts::selectedRecords(*m_list, m_records.m_records);
}

bool CPageUpload::isUploading() const
{
    // True while a transfer is moving or the queue reports at least one pending entry.
    return m_queue->isMoving() || m_queue->pendingCount() > 0;
}

bool CPageUpload::transferRunning() const
{
    return m_queue->isMoving();
}

int CPageUpload::queuedTransfers() const
{
    return m_queue->pendingCount();
}

void CPageUpload::warn(int textId, int titleId)
{
    m_boxes.warn(Prompter::Text::ofId(textId), Prompter::Text::ofId(titleId), Prompter::Text::ofId(Prompter::kButtonOk),
                 0);
}

void CPageUpload::uploadClicked()
{
    const QList<DataFileInformation> rows = selectedRecords();
    if (rows.isEmpty())
        return;
    if (!m_subjectQuestion) {
        MLOG_DEBUG(QStringLiteral("没有上传信息对话框，不上传"));
        return;
    }
    QPointer<CPageUpload> page(this);
    // The dialog is given the first selected row's person name and the quality warning for all
    // selected rows. Its answer arrives through the callback, which checks the QPointer because
    // the page may be gone by then. An empty optional queues nothing.
    m_subjectQuestion(window(), rows.first().m_personName, m_quality->uploadWarning(rows),
                      [page, rows](std::optional<SubjectInfo> subject) {
                          if (page && subject)
                              page->queueRows(rows, *subject);
                      });
}

void CPageUpload::queueRows(const QList<DataFileInformation>& rows, const SubjectInfo& subject)
{
    bool missing = false;
    for (const DataFileInformation& record : rows) {
        // A row whose local file has gone loses its catalogue row; the reload shows that.
        if (record.CheckLocalValid(CurrentUser::userNumber()) != 1) {
            missing = true;
            continue;
        }
        if (!m_queue->add(record, subject))
            warn(kUploadFailed, Prompter::kTitleNotice);
    }
    if (missing)
        warn(kFileMissing, Prompter::kTitleNotice);
    // Reloading shows catalogue changes and queue states, then the buttons are re-evaluated.
    reloadShownPage();
    updateButtons();
}

void CPageUpload::quickUploadClicked()
{
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    // Only a general user queues directly with an empty SubjectInfo; every other user, including
    // none, goes through the subject dialog.
    if (!user || user->userType() != kGeneralUser) {
        uploadClicked();
        return;
    }
    queueRows(selectedRecords(), SubjectInfo());
}

void CPageUpload::stopUploads()
{
    bool removed = false;
    for (const DataFileInformation& record : selectedRecords()) {
        // Removes only selected rows that are queued. When none of the selected rows is queued, or
        // nothing is selected, the whole queue is removed, which matches when updateButtons
        // enables Cancel.
        if (m_queue->rowOf(record)) {
            m_queue->remove(record);
            removed = true;
        }
    }
    if (!removed)
        m_queue->removeAll();
    updateButtons();
}

void CPageUpload::stopTransfer()
{
    // m_closing is set before the shutdown, so search no longer opens the queue and autoUpload
    // adds nothing afterwards.
    m_closing = true;
    m_queue->shutDown();
}

void CPageUpload::autoUpload(const DataFileInformation& record, const SubjectInfo& subject)
{
    // On the import thread: the queue belongs to the GUI thread, which adds the record when it can.
    QPointer<CPageUpload> page(this);
    // Queued invocation runs the lambda on this page's thread. Both the page's existence and
    // m_closing are checked when it runs, not when it is posted.
    QMetaObject::invokeMethod(
        this,
        [page, record, subject] {
            if (page && !page->m_closing)
                page->m_queue->add(record, subject);
        },
        Qt::QueuedConnection);
}

void CPageUpload::setClock()
{
    // A non-zero result from syncTime counts as success; zero shows the error box.
    if (ClockFile::syncTime(RecorderState::instance().root()) != 0)
        warn(kClockSet, Prompter::kTitleNotice);
    else
        warn(kClockFailed, kTitleError);
}

void CPageUpload::handleTransferEvent(int code, int percent)
{
    switch (code) {
    // On start, the running row shows status 1, the progress bar appears with the given percent,
    // and the status text stays blank until the first progress event.
    case TransferEvent::Started:
        showRunningStatus(1);
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        m_view->showItem(Progress, true);
        m_view->showItem(Status, true);
        m_view->setItemText(Status, QString());
        reloadShownPage();
        break;
    case TransferEvent::Progress: {
        // The status text is filled with the transfer's speed and its remaining time in total
        // hours.
        const DataFileTransfer& transfer = m_queue->transfer();
        m_view->setItemText(
            Status, UiText::filled(text(kTransferStatus),
                                   {transfer.SpeedText(), DurationText::totalHours(transfer.m_remaining.load())}));
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        break;
    }
    default: // finished, failed or stopped: the queue tells what comes next
        // A finished transfer shows status 2; a failed or stopped one shows 0, subject to the
        // restore in showRunningStatus.
        showRunningStatus(code == TransferEvent::Finished ? 2 : 0);
        m_view->showItem(Progress, false);
        m_view->showItem(Status, false);
        reloadShownPage();
        break;
    }
    updateButtons();
    // Emitted after the page has updated its rows and buttons.
    Q_EMIT transferEventHandled(code, percent);
}

void CPageUpload::showRunningStatus(int status)
{
    // Taken when the upload starts: a cancelled one has left the queue by its final event.
    if (status == 1) {
        // Status 1 fixes m_running to the running queue row's record, or to an empty record when
        // none is running. Later calls with 0 or 2 reuse it.
        const std::optional<TransferQueue::Row> running = runningRow();
        m_running = running ? running->entry.record : DataFileInformation();
    }
    // The catalogue already holds the status; the row shows it without waiting for the reload.
    for (qsizetype row = 0; row < m_records.m_records.size(); ++row) {
        DataFileInformation& record = m_records.m_records[row];
        // Matched by file name and device number; an empty m_running matches no row.
        if (!m_running.m_fileName.isEmpty() && record.m_fileName == m_running.m_fileName
            && record.m_deviceNumber == m_running.m_deviceNumber) {
            // A stopped re-upload of an uploaded row keeps its status.
            if (status == 1)
                m_statusBeforeUpload = record.m_status;
            // For example, a row with status 2 that is uploaded again and then stopped shows 2
            // again, not 0. A row that was below 2 shows 0 when stopped.
            const int shown = status == 0 && m_statusBeforeUpload > 1 ? m_statusBeforeUpload : status;
            record.m_status = shown;
            m_rows[row].status = shown;
            // The queue note is cleared, because the status now describes the row; showQueueNotes
            // sets it again later.
            m_rows[row].queueNote.clear();
            m_list->viewport()->update();
        }
    }
}

std::optional<TransferQueue::Row> CPageUpload::runningRow() const
{
    // Returns the first queue row in the Running state, or nullopt when there is none.
    for (const TransferQueue::Row& row : m_queue->rows()) {
        if (row.state == TransferQueue::State::Running)
            return row;
    }
    return std::nullopt;
}

void CPageUpload::entryEnded(const QString& fileName, int ending, const QString& reason, qint64 retryInMs)
{
    // Shows how the attempt ended, then refreshes the notes and buttons, since the entry's queue
    // state has changed.
    ListPageParts::showTryEnded(*m_view, Status, m_boxes, kUploadFailed, fileName, ending, reason, retryInMs);
    showQueueNotes();
}

void CPageUpload::showQueueNotes()
{
    // The notes are read by row index, one for each record of the shown page, and copied into the
    // matching display rows.
    const TransferQueueBridge::ListNotes shown = m_queue->notesOf(m_records.m_records);
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        m_rows[row].queueNote = shown.notes.at(row);
    m_list->viewport()->update();
    updateButtons();
}
