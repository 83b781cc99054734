#include "ui/pages/pagedownload.h"

#include "core/common/appsettings.h"
#include "core/common/prompter.h"
#include "core/transfer/downloadcontroller.h"
#include "core/transfer/transferjob.h"
#include "ui/ctrl/listdownloaddatactrl.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/guigate.h"
#include "ui/pages/listpageparts.h"

namespace {

constexpr int kLayout = 171;
constexpr int kTransferStatus = 3017;
constexpr int kDownloadRunning = 4014;
constexpr int kAlreadyLocal = 4015;
constexpr int kDownloadFailed = 4016;
constexpr int kQueryFailed = 4025;

DownloadListRow listRow(const DataFileInformation& record)
{
    DownloadListRow row;
    row.fileName = record.m_fileName;
    row.fileSize = record.SizeText();
    row.startTime = record.m_startTime;
    row.duration = ListPageParts::durationText(record.m_duration);
    row.uploadTime = record.m_uploadTime;
    row.name = record.m_personName;
    return row;
}

// The status line's pattern holds two "%s": the speed, then the time left.
QString transferStatusText(const QString& speed, const QString& remaining)
{
    QString text = UiResources::instance().text(kTransferStatus);
    for (const QString& value : {speed, remaining}) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

} // namespace

CPageDownload::CPageDownload(Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , m_prompter(prompter)
    , m_view(ListPageParts::addPageView(*this, kLayout))
    , m_list(new CListDownLoadDataCtrl)
    , m_gate(new GuiGate(this))
    , m_remote(AppSettings::instance().dataRoot())
    , m_downloads(std::make_unique<DownloadController>(static_cast<TransferObserver&>(*this)))
    , m_paging(this, *m_view, {StartTime, EndTime, List, Pager, kQueryFailed}, m_list, prompter,
               {[this](int page) -> ListQueryThread::Query {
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
    m_list->setRows(&m_rows);
    m_view->enableItem(Start, false);
    m_view->enableItem(Cancel, false);
    connect(m_view, &LayoutView::itemClicked, this, &CPageDownload::onItemClicked);
    connect(m_list, &CListViewVirtualOwner::rowSelectionChanged, this, &CPageDownload::onRowSelected);
}

CPageDownload::~CPageDownload()
{
    // The download thread may be waiting for this thread: it is released before the download stops.
    m_gate->close();
    m_downloads.reset();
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
        m_downloads->stop();
        break;
    default:
        break;
    }
}

void CPageDownload::search()
{
    m_fromTime = m_paging.fromTime();
    m_toTime = m_paging.toTime();
    m_paging.search();
}

void CPageDownload::showLoadedRows()
{
    m_records = m_remote.m_records;
    m_rows.clear();
    for (const DataFileInformation& record : std::as_const(m_records))
        m_rows.append(listRow(record));
    m_list->setItemCount(int(m_rows.size()));
    m_view->enableItem(Start, false);
}

bool CPageDownload::isCurrent(int row) const
{
    if (row < 0 || row >= m_records.size())
        return false;
    const DataFileInformation& record = m_records.at(row);
    const DataFileInformation& current = m_downloads->current();
    return record.m_fileName == current.m_fileName && record.m_deviceNumber == current.m_deviceNumber;
}

void CPageDownload::onRowSelected(int row)
{
    if (row < 0) {
        m_selected = -1;
        m_view->enableItem(Start, false);
        m_view->enableItem(Cancel, false);
        return;
    }
    m_selected = row;
    if (!m_downloading) {
        m_view->enableItem(Start, true);
        m_view->enableItem(Cancel, false);
    } else if (isCurrent(row)) {
        m_view->enableItem(Start, false);
        m_view->enableItem(Cancel, true);
    }
}

void CPageDownload::startDownload()
{
    if (m_downloading) {
        ListPageParts::warn(m_prompter, kDownloadRunning);
        return;
    }
    if (m_selected < 0 || m_selected >= m_records.size())
        return;
    switch (m_downloads->start(m_records.at(m_selected))) {
    case DownloadController::Start::AlreadyLocal:
        ListPageParts::warn(m_prompter, kAlreadyLocal);
        return;
    case DownloadController::Start::Busy:
        // The previous download is still handing over its final event.
        ListPageParts::warn(m_prompter, kDownloadRunning);
        return;
    case DownloadController::Start::Started:
        break;
    }
    m_downloading = true;
    m_view->enableItem(Start, false);
    m_view->enableItem(Cancel, true);
}

void CPageDownload::transferEvent(int code, int percent)
{
    m_gate->run([this, code, percent] { onTransferEvent(code, percent); });
}

void CPageDownload::onTransferEvent(int code, int percent)
{
    switch (code) {
    case TransferEvent::Failed:
        ListPageParts::warn(m_prompter, kDownloadFailed, m_downloads->transfer().failureText());
        endDownload();
        break;
    case TransferEvent::Finished:
        // The controller has added the catalogue row ("已下载") before this event.
        endDownload();
        break;
    case TransferEvent::Started:
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        m_view->showItem(Progress, true);
        m_view->showItem(Status, true);
        m_view->enableItem(Start, false);
        m_view->enableItem(Cancel, true);
        break;
    case TransferEvent::Progress: {
        const DataFileTransfer& transfer = m_downloads->transfer();
        m_view->setItemText(
            Status, transferStatusText(transfer.SpeedText(), ListPageParts::durationText(transfer.m_remaining.load())));
        m_view->setItemAttribute(Progress, QStringLiteral("value"), QString::number(percent));
        break;
    }
    default:
        // Stopped on request.
        endDownload();
        break;
    }
}

void CPageDownload::endDownload()
{
    m_downloading = false;
    m_view->showItem(Progress, false);
    m_view->showItem(Status, false);
    m_view->enableItem(Start, true);
    m_view->enableItem(Cancel, false);
}

void CPageDownload::clear()
{
    m_downloads->stop();
    m_paging.reset();
    m_rows.clear();
    m_records.clear();
    m_selected = -1;
    m_view->enableItem(Start, false);
    m_view->enableItem(Cancel, false);
}
