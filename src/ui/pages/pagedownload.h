#pragma once

#include "core/data/datafileinfolist.h"
#include "core/transfer/transferobserver.h"
#include "ui/ctrl/listrows.h"
#include "ui/main/mainpage.h"
#include "ui/pages/remotelistpaging.h"

#include <QList>
#include <QWidget>

#include <memory>

class CListDownLoadDataCtrl;
class CPagerCtrlEx;
class DownloadController;
class GuiGate;
class LayoutView;
class Prompter;

// The "下载数据" page (layout 171): pages through the recordings the logged-in user holds on the
// service, 14 rows at a time, and downloads one of them into the local store. The list query runs on
// the page's query thread, the download on the download controller's thread; both report back on the
// GUI thread. A download keeps running while other tabs are shown; destroying the page stops it.
class CPageDownload : public QWidget, public MainPage, private TransferObserver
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

    // MainPage: a login searches, a logout resets the page.
    void reload() override { search(); }
    void clear() override;

    // The search button: the times of the two fields, then page 1.
    void search();

    LayoutView& view() const { return *m_view; }
    CListDownLoadDataCtrl& list() const { return *m_list; }
    CPagerCtrlEx& pager() const { return m_paging.pager(); }
    bool isQueryRunning() const { return m_paging.isQueryRunning(); }
    bool isDownloading() const { return m_downloading; }
    // The recordings of the shown page.
    const QList<DataFileInformation>& records() const { return m_records; }

private:
    // On the download thread: carried to the GUI thread, which the thread waits for.
    void transferEvent(int code, int percent) override;
    void onTransferEvent(int code, int percent);
    void onItemClicked(int id);
    void onRowSelected(int row);
    void showLoadedRows();
    void startDownload();
    void endDownload();
    // The record of the current download: same file name and recorder number.
    bool isCurrent(int row) const;

    Prompter& m_prompter;
    LayoutView* m_view;
    CListDownLoadDataCtrl* m_list;
    GuiGate* m_gate;

    // The query thread's: the page reads it only in the query's result.
    DataFileInfoList m_remote;
    // The times the last search asked for; handed to each query when it starts.
    qint64 m_fromTime = 0;
    qint64 m_toTime = 0;
    QList<DataFileInformation> m_records;
    QList<DownloadListRow> m_rows;
    int m_selected = -1;
    bool m_downloading = false;

    std::unique_ptr<DownloadController> m_downloads;
    RemoteListPaging m_paging; // last: its query thread ends before the list it writes goes
};
