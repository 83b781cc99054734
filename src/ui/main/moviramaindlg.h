#pragma once

#include "core/quality/backgroundanalysis.h"
#include "ui/kui/layoutdialog.h"
#include "ui/main/accountworkers.h"
#include "ui/main/heartbeatworker.h"
#include "ui/main/urlopener.h"

#include <QList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class CPageDownload;
class CPageEcg;
class CPageOptions;
class CPageReport;
class CPageUpload;
class CurrentUserAccount;
class FooterProgress;
class GuiGate;
class GuiPrompter;
class ImportEngine;
class MainPage;
class OutsideRecordings;
class QPlainTextEdit;
class QTextBrowser;
class RecorderVolumeWatcher;
class RecorderWatch;
class UploadHandOff;
class WindowPrompter;

// What a main window is built with; tests replace the service and the desktop parts.
struct MainWindowOptions
{
    // Empty service operations and login dialog take the program's own.
    AccountWorkers::Hooks account;
    bool autoLogin = true;
    bool startupRecorderRead = true;
    bool watchVolumes = true;
    // A folder presented as a recorder volume that has just been plugged in (a demo recorder, which
    // needs no mount); empty for none.
    QString recorderFolder;
    std::chrono::milliseconds heartbeatPeriod{60000};
    HeartbeatWorker::Query heartbeatQuery;
    std::unique_ptr<UrlOpener> urlOpener;
    // The analysis of a recording for its quality summary; empty: the program's own.
    BackgroundAnalysis::Analyse analyse;
    // A recording to show in the ECG tab once the window is up and no login is under way; empty for none.
    QString recordingFile;
};

// The application's one top-level window (layout 103): the header with the account and window
// buttons, the main tabs with the ECG tab, the remote-data and settings tabs and the life page, and
// the footer with the import progress. It runs the account workers and the heartbeat, watches the
// recorder's volume and hands arrivals to the import. Its workers are stopped or joined before it goes.
//
// Escape does nothing here. The close button and the system close command end the window, after asking
// whether a running import should stop (it then ends at its next file boundary while the window shows
// that it is stopping). Nothing on the way waits on the GUI thread: a request that the service has not
// answered yet is left to end by itself after the window has gone, with the event loop running.
class CMoviraMainDlg : public LayoutDialog
{
    Q_OBJECT
public:
    enum EndCode : int
    {
        Rebuild = 1,
        Leave = 2
    };

    explicit CMoviraMainDlg(QWidget* parent = nullptr);
    explicit CMoviraMainDlg(MainWindowOptions options, QWidget* parent = nullptr);
    ~CMoviraMainDlg() override;

    // Pages built elsewhere plug in here; the window tells them about logins and logouts.
    void addPage(MainPage* page);
    // The hook of the user-information dialog (button 1003); the header is refreshed afterwards.
    void setUserInfoDialog(std::function<void()> dialog) { m_userInfoDialog = std::move(dialog); }

    // Header states and the logged-in sequence.
    void showLoggedIn();
    void showLoggedOut();
    void loggedIn();
    void logout();
    void readRecorder();
    void showDevice();
    // Shows a recording in the ECG tab and brings the window to the front: at once, or after a login
    // under way (a recording named on the command line or handed over by a later start).
    void openRecordingFromOutside(const QString& path);
    void showRecording(const QString& path);

    // The close button and the system close command: ends the window with `code` (see above).
    void requestEnd(int code);
    bool isEnding() const { return m_ending; }
    // The modal run (the program's outermost loop), then finishWorkers().
    int runModal() override;
    // Lets the workers still waiting for the service end, with the event loop running; they are
    // collected when the window is destroyed.
    void finishWorkers();
    bool workersEnded();

    AccountWorkers& accountWorkers() { return m_accounts; }
    HeartbeatWorker& heartbeat() { return m_heartbeat; }
    RecorderVolumeWatcher& volumes() { return *m_volumes; }
    RecorderWatch& recorderWatch() { return *m_watch; }
    WindowPrompter& prompter() { return *m_prompter; }
    CPageEcg* pageEcg() const { return m_pageEcg; }
    CPageDownload* pageDownload() const { return m_pageDownload; }
    CPageReport* pageReport() const { return m_pageReport; }
    CPageOptions* pageOptions() const { return m_pageOptions; }
    CPageUpload* pageUpload() const { return m_pageUpload; }

public Q_SLOTS:
    // Escape: the main window stays.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The steps of construction, in order.
    AccountWorkers::Hooks accountHooks(AccountWorkers::Hooks hooks);
    // `analyse`: the analysis of the background analysis (empty: the program's own).
    void createImport(BackgroundAnalysis::Analyse analyse);
    void createPages();
    void createDevicePage();
    void startSession(const MainWindowOptions& options);

    void onItemClicked(int id);
    void onTabChanged(int id, int index);
    void requireLogin();
    bool showLoginDialog(const QString& preset, LoginChoice& choice);
    void initLifePage();
    void updateRecordingFolder();
    void stopWorkers();
    void showImportStopping();
    void continueEnd();
    bool transferRunning() const;
    int queuedTransfers() const;
    // Leaving or logging out with transfers queued or running asks once; true to go on.
    bool confirmQueuedWork();
    void showQueueSummary();

    GuiGate* m_gate;
    std::unique_ptr<GuiPrompter> m_boxes;
    std::unique_ptr<WindowPrompter> m_prompter;
    std::unique_ptr<UrlOpener> m_urls;
    AccountWorkers m_accounts;
    HeartbeatWorker m_heartbeat;
    std::unique_ptr<RecorderVolumeWatcher> m_volumes;
    std::unique_ptr<RecorderWatch> m_watch;
    std::unique_ptr<CurrentUserAccount> m_recorderAccount;
    std::unique_ptr<FooterProgress> m_progress;
    std::unique_ptr<UploadHandOff> m_uploads;
    // Before the import, whose end hands it the stored recordings.
    std::unique_ptr<BackgroundAnalysis> m_analysis;
    std::unique_ptr<ImportEngine> m_import;
    QList<MainPage*> m_pages;
    std::function<void()> m_userInfoDialog;
    CPageEcg* m_pageEcg = nullptr;
    CPageDownload* m_pageDownload = nullptr;
    CPageReport* m_pageReport = nullptr;
    CPageOptions* m_pageOptions = nullptr;
    CPageUpload* m_pageUpload = nullptr;
    QPlainTextEdit* m_deviceField = nullptr;
    QTextBrowser* m_lifeBrowser = nullptr;
    OutsideRecordings* m_outside = nullptr;
    int m_lastTab = 0;
    bool m_ending = false;
    int m_endCode = Leave;
    // Polls the running import while the window waits for it to stop.
    QTimer m_endPoll;
};
