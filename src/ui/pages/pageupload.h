#pragma once

#include "core/data/datafileinfolist.h"
#include "core/data/subjectinfo.h"
#include "core/import/uploadqueue.h"
#include "core/transfer/transferqueue.h"
#include "ui/ctrl/listrows.h"
#include "ui/ctrl/pagernotify.h"
#include "ui/main/mainpage.h"

#include <QList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BackgroundAnalysis;
class CListUpLoadDataCtrl;
class CPagerCtrlEx;
class CSearchEdit;
class LayoutView;
class Prompter;
class QItemSelection;
class TransferQueueBridge;
class UploadListQuery;
class UploadQualityColumn;
struct UploadListPage;

// The upload page (layout 170, first sub-tab of the remote-data tab): the current user's local
// recordings filtered by time and upload status, 14 a page, the uploads with their progress and the
// recorder's clock command. The catalogue is read on a query thread and uploads run in the user's
// upload queue (TransferQueue); both report back to the GUI thread, which never waits for either.
//
// Uploads keep running while other tabs are shown. Selected rows, and the import's automatic uploads,
// join the queue; each row shows its place in it (waiting, retrying with the reason).
class CPageUpload : public QWidget, public MainPage, public UploadQueue, private CPagerNotify
{
    Q_OBJECT
public:
    enum Item : int
    {
        StartTime = 12002,
        EndTime = 12004,
        Other = 12007,
        NotUploaded = 12008,
        Search = 12009,
        QuickUpload = 12077,
        Upload = 12088,
        Cancel = 12099,
        DeviceClock = 12097,
        Pager = 12010,
        List = 12013,
        Progress = 12014,
        Status = 12015,
    };

    // The subject dialog: shown over `parent` with the name preset and a warning about the recordings
    // (empty: none); `answer` gets the subject's texts, or nothing when the dialog was cancelled. It may
    // answer after it has returned.
    using SubjectQuestion = std::function<void(QWidget* parent, const QString& presetName, const QString& warning,
                                               std::function<void(std::optional<SubjectInfo>)> answer)>;

    // `boxes`: the warning boxes of the page (GUI thread).
    explicit CPageUpload(Prompter& boxes, QWidget* parent = nullptr);
    ~CPageUpload() override;

    // Without a subject question the upload buttons start nothing (and the log says so).
    void setSubjectQuestion(SubjectQuestion question) { m_subjectQuestion = std::move(question); }
    // The analysis that fills the quality column (null: none); it must outlive the page or be unset.
    void setBackgroundAnalysis(BackgroundAnalysis* analysis);

    // MainPage: a search after a login; the reset at logout.
    void reload() override;
    void clear() override;
    // Leaving the program: the upload stops after its chunk and nothing new starts; events from the
    // transfer thread are no longer waited for. The queue stays for the next start.
    bool transferRunning() const override;
    void stopTransfer() override;
    int queuedTransfers() const override;
    // UploadQueue (import thread): the record joins the queue; nothing once the program is being left.
    void autoUpload(const DataFileInformation& record, const SubjectInfo& subject) override;

    // The search button: the filter of the fields and boxes, then page 1.
    void search();
    // Reloads the page the pager shows; asked while a query runs, once that query's rows are shown.
    void reloadShownPage();
    // An upload runs or waits in the queue.
    bool isUploading() const;
    // The cancel button: the selected rows leave the queue (the running one stops after its chunk);
    // with none of them queued, the whole queue.
    void stopUploads();
    TransferQueueBridge& queue() const { return *m_queue; }

    LayoutView& view() const { return *m_view; }
    CListUpLoadDataCtrl* list() const { return m_list; }
    UploadQualityColumn* qualityColumn() const { return m_quality; }
    CPagerCtrlEx* pager() const { return m_pager; }
    CSearchEdit* startField() const { return m_start; }
    CSearchEdit* endField() const { return m_end; }
    // The rows of the shown page; 0 when no query runs, else the 1-based page being loaded.
    const QList<DataFileInformation>& records() const { return m_records.m_records; }
    int loadingPage() const { return m_loadingPage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // An event of the running upload has been shown (code as TransferObserver).
    void transferEventHandled(int code, int percent);
    // A row was double-clicked: its recording is to be shown in the ECG tab.
    void recordingOpenRequested(const QString& path);

private:
    // CPagerNotify
    bool OnPageChanged(int page, int pagerId) override;

    CSearchEdit* addSearchField(Item id, int hintId);
    void onItemClicked(int id);
    void onSelectionChanged(const QItemSelection& selected);
    void startQuery(int page);
    void queryDone(const UploadListPage& result);
    void uploadClicked();
    void quickUploadClicked();
    void setClock();
    void queueRows(const QList<DataFileInformation>& rows, const SubjectInfo& subject);
    void handleTransferEvent(int code, int percent);
    // Shows the running row's status as the catalogue now holds it.
    void showRunningStatus(int status);
    std::optional<TransferQueue::Row> runningRow() const;
    void entryEnded(const QString& fileName, int ending, const QString& reason, qint64 retryInMs);
    // The queue's word on each shown row.
    void showQueueNotes();
    void updateButtons();
    void enableUploadButtons(bool uploadEnabled, bool cancelEnabled);
    QList<DataFileInformation> selectedRecords() const;
    void warn(int textId, int titleId);

    Prompter& m_boxes;
    LayoutView* m_view;
    CSearchEdit* m_start;
    CSearchEdit* m_end;
    CPagerCtrlEx* m_pager;
    CListUpLoadDataCtrl* m_list;
    UploadQualityColumn* m_quality;
    SubjectQuestion m_subjectQuestion;
    DataFileInfoList m_records;
    QList<UploadListRow> m_rows;
    int m_loadingPage = 0;
    // A page asked for while a query ran (0 = none): loaded when that query's rows are shown, so that
    // a change the running query may have missed is still shown.
    int m_pendingPage = 0;
    // Counts the queries started, so that the result of one that a reset overtook is dropped.
    int m_queryGeneration = 0;
    int m_selectedRow = -1;
    // The running upload's recording, and its status before the upload began (a stopped re-upload
    // goes back to it).
    DataFileInformation m_running;
    int m_statusBeforeUpload = 0;
    // Set when the program is being left (read by the import thread).
    std::atomic<bool> m_closing{false};
    std::unique_ptr<UploadListQuery> m_query;
    TransferQueueBridge* m_queue;
};
