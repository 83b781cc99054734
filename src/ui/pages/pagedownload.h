#pragma once

#include "core/data/datafileinfolist.h"
#include "ui/ctrl/listrows.h"
#include "ui/main/mainpage.h"
#include "ui/pages/remotelistpaging.h"
#include "ui/pages/transferqueuebridge.h"

#include <QList>
#include <QWidget>

#include <memory>

class BackgroundAnalysis;
class CListDownLoadDataCtrl;
class CPagerCtrlEx;
class LayoutView;
class Prompter;

// The "下载数据" page (layout 171): pages through the recordings the logged-in user holds on the
// service, 14 rows at a time, and downloads the selected ones into the local store. The list query
// runs on the page's query thread, the downloads in the user's download queue (TransferQueue); both
// report back on the GUI thread. Downloads keep running while other tabs are shown; destroying the page
// stops the running one, and the queue goes on at the next login.
class CPageDownload : public QWidget, public MainPage
{
    Q_OBJECT
public:
    enum Item : int
    {
        StartTime = 12102,
        EndTime = 12104,
        Search = 12109,
        Start = 12177,
        Cancel = 12199,
        Pager = 12110,
        List = 12113,
        Progress = 12114,
        Status = 12115,
    };

    // prompter: the page's warning boxes and its fields' warnings.
    explicit CPageDownload(Prompter& prompter, QWidget* parent = nullptr);
    ~CPageDownload() override;

    // MainPage: a login searches (the first search opens the user's queue), a logout resets the page.
    void reload() override { search(); }
    void clear() override;
    bool transferRunning() const override;
    void stopTransfer() override;
    int queuedTransfers() const override;

    // Each downloaded recording is handed to the analysis (may be null), as an imported one is, so that the
    // ECG library shows its quality.
    void setBackgroundAnalysis(BackgroundAnalysis* analysis) { m_analysis = analysis; }

    // The search button: the times of the two fields, then page 1.
    void search();

    LayoutView& view() const { return *m_view; }
    CListDownLoadDataCtrl& list() const { return *m_list; }
    CPagerCtrlEx& pager() const { return m_paging.pager(); }
    bool isQueryRunning() const { return m_paging.isQueryRunning(); }
    // A download runs or waits in the queue.
    bool isDownloading() const;
    TransferQueueBridge& queue() const { return *m_queue; }
    // The recordings of the shown page.
    const QList<DataFileInformation>& records() const { return m_records; }

private:
    void onTransferEvent(int code, int percent);
    void entryEnded(const QString& fileName, int ending, const QString& reason, qint64 retryInMs);
    void onItemClicked(int id);
    void showLoadedRows();
    void startDownload();
    void cancelDownloads();
    void updateButtons();
    // Each row's state from the queue: waiting, downloading, retrying or failed, else on this PC or not.
    void showQueueNotes();
    QList<DataFileInformation> selectedRecords() const;

    Prompter& m_prompter;
    LayoutView* m_view;
    CListDownLoadDataCtrl* m_list;

    // The query thread's: the page reads it only in the query's result.
    DataFileInfoList m_remote;
    // The times the last search asked for; handed to each query when it starts.
    qint64 m_fromTime = 0;
    qint64 m_toTime = 0;
    QList<DataFileInformation> m_records;
    QList<DownloadListRow> m_rows;

    TransferQueueBridge* m_queue;
    BackgroundAnalysis* m_analysis = nullptr;
    // The row of the download on its way (-1: not on the shown page) and its queue row, whose percentage
    // each progress event renews without reading the queue again.
    int m_runningIndex = -1;
    TransferQueue::Row m_running;
    RemoteListPaging m_paging; // last: its query thread ends before the list it writes goes
};
