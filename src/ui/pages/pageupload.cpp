#include "ui/pages/pageupload.h"

#include "core/common/durationtext.h"
#include "core/common/localtimetext.h"
#include "core/common/log.h"
#include "core/common/prompter.h"
#include "core/data/currentuser.h"
#include "core/recorder/clockfile.h"
#include "core/recorder/recorderstate.h"
#include "core/transfer/transferjob.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/ctrl/searchedit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/guigate.h"
#include "ui/pages/listpageparts.h"
#include "ui/pages/uploadlistquery.h"
#include "ui/pages/uploadqualitycolumn.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr int kLayout = 170;
constexpr int kStartHint = 3014;
constexpr int kEndHint = 3015;
constexpr int kTransferStatus = 3017;
constexpr int kFileMissing = 4011;
constexpr int kUploadFailed = 4012;
constexpr int kOneAtATime = 4013;
constexpr int kQueryFailed = 4120;
constexpr int kClockSet = 4121;
constexpr int kClockFailed = 4122;
constexpr int kTitleError = 4123;
// How often a waiting upload looks whether the running one has ended.
constexpr std::chrono::milliseconds kAutoUploadPoll{100};
// Only a general user may upload without the subject's data.
constexpr int kGeneralUser = 4;

QString text(int id)
{
    return UiResources::instance().text(id);
}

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

// The string table writes printf placeholders; each "%s" takes the next value.
QString fillPlaceholders(QString pattern, const QStringList& values)
{
    for (const QString& value : values) {
        const qsizetype at = pattern.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        pattern.replace(at, 2, value);
    }
    return pattern;
}

} // namespace

CPageUpload::CPageUpload(Prompter& boxes, QWidget* parent)
    : QWidget(parent)
    , m_boxes(boxes)
    , m_view(new LayoutView(this))
    , m_gate(new GuiGate(this))
    , m_query(std::make_unique<UploadListQuery>(this))
    , m_uploads(std::make_unique<UploadController>(static_cast<UploadController::Page&>(*this)))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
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
    m_quality = new UploadQualityColumn(*m_list, this);
    m_view->hostWidget(List, m_list);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CPageUpload::onSelectionChanged);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < records().size() && !records()[index.row()].m_localPath.isEmpty())
            Q_EMIT recordingOpenRequested(records()[index.row()].m_localPath);
    });

    m_view->setItemCheck(Other, true);
    m_view->setItemCheck(NotUploaded, true);
    enableUploadButtons(false, false);
    connect(m_view, &LayoutView::itemClicked, this, &CPageUpload::onItemClicked);
    m_queueTimer.setSingleShot(true);
    connect(&m_queueTimer, &QTimer::timeout, this, &CPageUpload::startNextQueued);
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
    field->setGeometry(area->geometry());
    field->raise();
    area->installEventFilter(this);
    return field;
}

bool CPageUpload::eventFilter(QObject* watched, QEvent* event)
{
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
    // The transfer thread may be waiting for this thread: release it before the controller stops and
    // joins it.
    m_gate->close();
    m_uploads.reset();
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
    const qint64 from = LocalTimeTextSeconds(m_start->readText());
    const qint64 to = LocalTimeTextSeconds(m_end->readText());
    const bool other = m_view->itemCheck(Other);
    const bool notUploaded = m_view->itemCheck(NotUploaded);
    using Filter = DataFileInfoList::StatusFilter;
    const Filter filter =
        other ? (notUploaded ? Filter::All : Filter::Uploaded) : (notUploaded ? Filter::NotUploaded : Filter::Other);
    m_records.m_filterText = DataFileInfoList::UploadFilterText(from != 0, to != 0, filter);
    m_records.m_fromTime = from;
    m_records.m_toTime = to;
    m_records.m_userNumber = CurrentUser::userNumber();
    m_list->clearSelection();
    startQuery(1);
}

void CPageUpload::reloadShownPage()
{
    startQuery(m_pager->currentPage() + 1);
}

void CPageUpload::startQuery(int page)
{
    // Before the first search after a login there is no filter, and with it no user to list.
    if (m_records.m_filterText.isEmpty())
        return;
    if (m_loadingPage != 0) {
        m_pendingPage = page;
        return;
    }
    m_loadingPage = page;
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
    if (result.page == 1) {
        m_records.m_pageCount = result.pageCount;
        m_pager->setCurrentPage(0);
        m_pager->setLastPage(std::max(0, result.pageCount - 1));
        m_pager->updateDisplay();
    }
    m_loadingPage = 0;
    m_records.m_records = result.records;
    m_rows.clear();
    for (const DataFileInformation& record : result.records)
        m_rows.append(listRow(record));
    m_quality->showPage(result.records, result.qualities, m_records.m_userNumber);
    m_selectedRow = -1;
    m_list->setItemCount(int(m_rows.size()));
    m_view->enableItem(QuickUpload, false);
    m_view->enableItem(Upload, false);
    if (m_pendingPage != 0)
        startQuery(std::exchange(m_pendingPage, 0));
}

bool CPageUpload::OnPageChanged(int page, int)
{
    m_list->clearSelection();
    if (m_loadingPage != 0)
        return false;
    startQuery(page + 1);
    return true;
}

void CPageUpload::clear()
{
    stopUploads();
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
    m_records.m_filterText.clear();
    m_records.m_userNumber.clear();
    enableUploadButtons(false, false);
    m_loadingPage = 0;
    m_pendingPage = 0;
    ++m_queryGeneration;
}

void CPageUpload::onSelectionChanged(const QItemSelection& selected)
{
    if (m_list->selectionModel()->selectedRows().isEmpty()) {
        enableUploadButtons(false, false);
        return;
    }
    const QModelIndexList rows = selected.indexes();
    if (rows.isEmpty())
        return;
    const int row = rows.last().row();
    if (row < 0 || row >= m_records.m_records.size())
        return;
    m_selectedRow = row;
    const DataFileInformation& record = m_records.m_records.at(row);
    if (!isUploading() && record.m_status < 2) {
        enableUploadButtons(true, false);
    } else if (isUploading() && isCurrentRecord(record)) {
        enableUploadButtons(false, true);
    }
}

bool CPageUpload::isCurrentRecord(const DataFileInformation& record) const
{
    const DataFileInformation& current = m_uploads->current();
    return record.m_fileName == current.m_fileName && record.m_deviceNumber == current.m_deviceNumber;
}

void CPageUpload::enableUploadButtons(bool uploadEnabled, bool cancelEnabled)
{
    m_view->enableItem(QuickUpload, uploadEnabled);
    m_view->enableItem(Upload, uploadEnabled);
    m_view->enableItem(Cancel, cancelEnabled);
}

QList<DataFileInformation> CPageUpload::selectedRecords() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<DataFileInformation> records;
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < m_records.m_records.size())
            records.append(m_records.m_records.at(row));
    }
    return records;
}

bool CPageUpload::isUploading() const
{
    return m_uploads->isBusy();
}

void CPageUpload::warn(int textId, int titleId)
{
    m_boxes.warn(Prompter::Text::ofId(textId), Prompter::Text::ofId(titleId), Prompter::Text::ofId(Prompter::kButtonOk),
                 0);
}

void CPageUpload::uploadClicked()
{
    if (isUploading()) {
        warn(kOneAtATime, Prompter::kTitleNotice);
        return;
    }
    const QList<DataFileInformation> rows = selectedRecords();
    if (rows.isEmpty())
        return;
    if (!m_subjectQuestion) {
        MLOG_DEBUG(QStringLiteral("没有上传信息对话框，不上传"));
        return;
    }
    QPointer<CPageUpload> page(this);
    m_subjectQuestion(window(), rows.first().m_personName, m_quality->uploadWarning(rows),
                      [page, rows](std::optional<SubjectInfo> subject) {
                          if (page)
                              page->subjectAnswered(rows, subject);
                      });
}

void CPageUpload::subjectAnswered(const QList<DataFileInformation>& rows, const std::optional<SubjectInfo>& subject)
{
    if (!subject)
        return;
    m_queued = rows;
    m_queuedSubject = *subject;
    startNextQueued();
    reloadShownPage();
    m_view->enableItem(QuickUpload, false);
    m_view->enableItem(Upload, false);
    m_view->enableItem(Cancel, true);
}

void CPageUpload::startNextQueued()
{
    // The controller frees its slot just after the final event, and an upload of the import may take
    // the turn: the queue looks again a little later.
    if (!m_queued.isEmpty() && isUploading()) {
        m_queueTimer.start(kAutoUploadPoll);
        return;
    }
    while (!m_queued.isEmpty()) {
        const DataFileInformation record = m_queued.takeFirst();
        // A row whose local file has gone loses its catalogue row; the reload shows that.
        if (record.CheckLocalValid(CurrentUser::userNumber()) != 1)
            continue;
        QString message;
        if (m_uploads->start(record, m_queuedSubject, message) == 1)
            return;
        if (isUploading()) {
            m_queued.prepend(record);
            m_queueTimer.start(kAutoUploadPoll);
            return;
        }
        m_boxes.warn(Prompter::Text::of(message), Prompter::Text::ofId(kTitleError),
                     Prompter::Text::ofId(Prompter::kButtonOk), 0);
    }
}

void CPageUpload::quickUploadClicked()
{
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    if (!user || user->userType() != kGeneralUser) {
        uploadClicked();
        return;
    }
    if (isUploading()) {
        warn(kOneAtATime, Prompter::kTitleNotice);
        return;
    }
    if (m_selectedRow < 0 || m_selectedRow >= m_records.m_records.size())
        return;
    const DataFileInformation record = m_records.m_records.at(m_selectedRow);
    if (record.CheckLocalValid(user->userNumber()) != 1) {
        warn(kFileMissing, Prompter::kTitleNotice);
        reloadShownPage();
        return;
    }
    QString message;
    if (m_uploads->start(record, SubjectInfo(), message) != 1) {
        warn(kUploadFailed, Prompter::kTitleNotice);
        return;
    }
    enableUploadButtons(false, true);
}

void CPageUpload::stopUploads()
{
    m_queued.clear();
    m_queueTimer.stop();
    m_uploads->stop();
}

void CPageUpload::stopTransfer()
{
    m_closing = true;
    m_gate->close();
    stopUploads();
}

void CPageUpload::autoUpload(const DataFileInformation& record, const SubjectInfo& subject)
{
    // Polled rather than waited for in the controller, so that leaving the program lets the import go.
    while (isUploading() && !m_closing)
        std::this_thread::sleep_for(kAutoUploadPoll);
    if (!m_closing)
        m_uploads->autoUpload(record, subject);
}

void CPageUpload::setClock()
{
    if (ClockFile::syncTime(RecorderState::instance().root()) != 0)
        warn(kClockSet, Prompter::kTitleNotice);
    else
        warn(kClockFailed, kTitleError);
}

void CPageUpload::transferEvent(int code, int percent)
{
    // The transfer thread waits until the page has handled the event (and read the speed).
    m_gate->run([this, code, percent] { handleTransferEvent(code, percent); });
}

void CPageUpload::refused(const QString& message)
{
    MLOG_DEBUG(QStringLiteral("自动上传失败[%1]").arg(message));
    QPointer<CPageUpload> page(this);
    QMetaObject::invokeMethod(
        this,
        [page, message] {
            if (page)
                page->m_boxes.warn(Prompter::Text::of(message), Prompter::Text::ofId(kTitleError),
                                   Prompter::Text::ofId(Prompter::kButtonOk), 0);
        },
        Qt::QueuedConnection);
}

void CPageUpload::handleTransferEvent(int code, int percent)
{
    if (code != TransferEvent::Progress)
        showCurrentStatus();
    switch (code) {
    case TransferEvent::Failed:
        // Shown once the transfer thread has been let go: it must not wait for the user.
        QTimer::singleShot(0, this, [this] { warn(kUploadFailed, Prompter::kTitleNotice); });
        uploadEnded();
        enableUploadButtons(true, false);
        break;
    case TransferEvent::Finished:
        uploadEnded();
        enableUploadButtons(false, false);
        break;
    case TransferEvent::Started:
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        m_view->showItem(Progress, true);
        m_view->showItem(Status, true);
        enableUploadButtons(false, true);
        reloadShownPage();
        break;
    case TransferEvent::Progress: {
        const DataFileTransfer& transfer = m_uploads->transfer();
        m_view->setItemText(
            Status, fillPlaceholders(text(kTransferStatus),
                                     {transfer.SpeedText(), DurationText::totalHours(transfer.m_remaining.load())}));
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        break;
    }
    default: // stopped on request
        uploadEnded();
        enableUploadButtons(true, false);
        break;
    }
    Q_EMIT transferEventHandled(code, percent);
}

void CPageUpload::uploadEnded()
{
    m_view->showItem(Progress, false);
    m_view->showItem(Status, false);
    reloadShownPage();
    m_queueTimer.start(0);
}

void CPageUpload::showCurrentStatus()
{
    const DataFileInformation& current = m_uploads->current();
    for (qsizetype row = 0; row < m_records.m_records.size(); ++row) {
        if (isCurrentRecord(m_records.m_records.at(row))) {
            m_records.m_records[row].m_status = current.m_status;
            m_rows[row].status = current.m_status;
            m_list->viewport()->update();
        }
    }
}
