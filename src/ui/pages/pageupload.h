#pragma once

#include "core/data/datafileinfolist.h"
#include "core/data/subjectinfo.h"
#include "core/import/uploadqueue.h"
#include "core/transfer/uploadcontroller.h"
#include "ui/ctrl/listrows.h"
#include "ui/ctrl/pagernotify.h"
#include "ui/main/mainpage.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BackgroundAnalysis;
class CListUpLoadDataCtrl;
class CPagerCtrlEx;
class CSearchEdit;
class GuiGate;
class LayoutView;
class Prompter;
class QItemSelection;
class UploadListQuery;
class UploadQualityColumn;
struct UploadListPage;

// The upload page (layout 170, first sub-tab of the remote-data tab): the current user's local
// recordings filtered by time and upload status, 14 a page, the uploads with their progress and the
// recorder's clock command. The catalogue is read on a query thread and uploads run on the upload
// controller's thread; both report back to the GUI thread, which never waits for either of them.
//
// An upload keeps running while other tabs are shown. Several selected rows are uploaded one after
// another: the next starts from the GUI thread when the previous one has ended. The import's
// automatic uploads wait on the import thread until no upload runs.
class CPageUpload : public QWidget,
                    public MainPage,
                    public UploadQueue,
                    private CPagerNotify,
                    private UploadController::Page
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
    // transfer thread are no longer waited for.
    bool transferRunning() const override { return isUploading(); }
    void stopTransfer() override;
    // UploadQueue (import thread): waits while an upload runs, then uploads the record; nothing once
    // the program is being left.
    void autoUpload(const DataFileInformation& record, const SubjectInfo& subject) override;

    // The search button: the filter of the fields and boxes, then page 1.
    void search();
    // Reloads the page the pager shows; asked while a query runs, once that query's rows are shown.
    void reloadShownPage();
    bool isUploading() const;
    // Asks the running upload to stop and drops the rows waiting for their turn.
    void stopUploads();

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
    // UploadController::Page (transfer and import threads)
    void transferEvent(int code, int percent) override;
    void refused(const QString& message) override;

    CSearchEdit* addSearchField(Item id, int hintId);
    void onItemClicked(int id);
    void onSelectionChanged(const QItemSelection& selected);
    void startQuery(int page);
    void queryDone(const UploadListPage& result);
    void uploadClicked();
    void quickUploadClicked();
    void setClock();
    void subjectAnswered(const QList<DataFileInformation>& rows, const std::optional<SubjectInfo>& subject);
    void startNextQueued();
    void handleTransferEvent(int code, int percent);
    void uploadEnded();
    // Shows the current record's status as the catalogue now holds it, without waiting for a reload.
    void showCurrentStatus();
    void enableUploadButtons(bool uploadEnabled, bool cancelEnabled);
    QList<DataFileInformation> selectedRecords() const;
    void warn(int textId, int titleId);
    bool isCurrentRecord(const DataFileInformation& record) const;

    Prompter& m_boxes;
    LayoutView* m_view;
    CSearchEdit* m_start;
    CSearchEdit* m_end;
    CPagerCtrlEx* m_pager;
    CListUpLoadDataCtrl* m_list;
    UploadQualityColumn* m_quality;
    GuiGate* m_gate;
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
    // Rows of one upload command still waiting for their turn, with their subject.
    QList<DataFileInformation> m_queued;
    SubjectInfo m_queuedSubject;
    QTimer m_queueTimer;
    // Set when the program is being left (read by the import thread).
    std::atomic<bool> m_closing{false};
    std::unique_ptr<UploadListQuery> m_query;
    // Last: destroyed first, so its thread has ended before anything it reports to goes.
    std::unique_ptr<UploadController> m_uploads;
};
