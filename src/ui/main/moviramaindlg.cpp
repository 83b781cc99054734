/*
 * Builds the main window and carries a session through it. The constructor wires the shared gate
 * and prompters into the account workers, then builds the import, the pages, the device field and
 * the life page, and last starts the session. The account workers post loggedIn() back to the GUI
 * thread; it refreshes the header, puts interrupted uploads back in the queue, reloads the pages
 * and starts the heartbeat, and logout() undoes this. Ending goes requestEnd() → continueEnd(),
 * polled until the import and transfers stop, then endDialog(). After the modal loop,
 * finishWorkers() waits for the remaining workers, and the destructor tears them down in a fixed
 * order.
 */
#include "ui/main/moviramaindlg.h"

#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/common/pathcomponent.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/db/dbcontrol.h"
#include "core/import/currentuseraccount.h"
#include "core/import/importengine.h"
#include "core/quality/cachedanalysis.h"
#include "core/recorder/recorderidentity.h"
#include "core/recorder/recorderstate.h"
#include "core/service/apiconnect.h"
#include "core/transfer/queuereconciler.h"
#include "platform/recordervolumes.h"
#include "ui/dialogs/filerenamedlg.h"
#include "ui/dialogs/guiprompter.h"
#include "ui/dialogs/userlogindlg.h"
#include "ui/ecg/pageecg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/footerprogress.h"
#include "ui/main/guigate.h"
#include "ui/main/mainpage.h"
#include "ui/main/outsiderecordings.h"
#include "ui/main/recorderwatch.h"
#include "ui/main/registrationflow.h"
#include "ui/main/uploadhandoff.h"
#include "ui/main/urlopener.h"
#include "ui/main/windowprompter.h"
#include "ui/pages/pagedownload.h"
#include "ui/pages/pageoptions.h"
#include "ui/pages/pagereport.h"
#include "ui/pages/pageupload.h"
#include "ui/pages/transferqueuebridge.h"
#include "ui/report/autoreportdlg.h"

#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace {

// Ids of the layout's items and tab groups, compared with the ids that LayoutView passes to
// itemClicked and tabChanged.
enum Item : int
{
    Login = 1001,
    Register = 1002,
    UserInfo = 1003,
    Logout = 1004,
    UserName = 1005,
    UserNumber = 1006,
    UserTypeName = 1007,
    Help = 513,
    Minimise = 506,
    Maximise = 505,
    Close = 504,
    MainTabs = 10000,
    RemoteTabs = 12000,
    SettingsTabs = 5000,
    EcgArea = 3010,
    DownloadArea = 12171,
    ReportArea = 12172,
    OptionsArea = 5110,
    UploadArea = 12170,
    Progress = 3001,
    QueueSummary = 3002,
    DeviceButton = 6101,
    DeviceField = 6102,
    LifeHost = 7000,
    LifeLink = 7001,
};

// Index of the main tab that needs a logged-in user: onTabChanged refuses it without one, and
// loggedIn selects it.
constexpr int kRemoteDataTab = 2;
// Main tabs hidden when the window is built.
constexpr int kHiddenTabs[] = {1, 3, 5};
// Ids of resource texts: the two addresses are opened as URLs, and the rest are the texts of
// questions and notices.
constexpr int kHelpAddress = 10;
constexpr int kLifeAddress = 2003;
constexpr int kLoginFirst = 4021;
constexpr int kRefusalSeconds = 2000;
// Delay before the first recorder read after start, run once through QTimer::singleShot.
constexpr int kStartupRecorderReadMs = 300;
constexpr int kStopImportQuestion = 4110;
constexpr int kImportStopping = 4111;
constexpr int kStopUploadQuestion = 4124;
constexpr int kQueuedWorkQuestion = 4743;
// How often an ending window looks whether its import or its workers have ended.
constexpr int kEndPollMs = 100;

} // namespace

// The default options turn on auto-login, volume watching and the startup read, and take the
// program's own service, desktop and analysis parts.
CMoviraMainDlg::CMoviraMainDlg(QWidget* parent)
    : CMoviraMainDlg(MainWindowOptions{}, parent)
{
}

// The members are initialised in header order, which is the order this list needs: m_prompter
// takes *m_gate and *m_boxes, m_urls takes *m_boxes, and m_accounts takes *m_prompter.
CMoviraMainDlg::CMoviraMainDlg(MainWindowOptions options, QWidget* parent)
    : LayoutDialog(103, parent)
    , m_gate(new GuiGate(this))
    , m_boxes(std::make_unique<GuiPrompter>())
    , m_prompter(std::make_unique<WindowPrompter>(*m_gate, *m_boxes))
    , m_urls(options.urlOpener ? std::move(options.urlOpener) : UrlOpener::desktop(*m_boxes))
    , m_accounts(accountHooks(std::move(options.account)), *m_prompter)
    , m_heartbeat(options.heartbeatPeriod)
    , m_volumes(std::make_unique<RecorderVolumeWatcher>(RecorderIdentity::configFileName()))
{
    MLOG_INFO(QStringLiteral("主界面初始化"));
    m_boxes->setOwner(this);
    m_prompter->setSubjectDialog([this](SubjectInfo& subject, qint64* startTime) {
        return CFileRenameDlg::askSubject(this, *m_boxes, subject, startTime);
    });
    // An empty query leaves the heartbeat's own default query in place.
    if (options.heartbeatQuery)
        m_heartbeat.setQuery(std::move(options.heartbeatQuery));
    setCloseResult(Leave);

    // The import comes before the pages, because createPages hands them m_analysis and points
    // m_uploads at the upload page.
    createImport(std::move(options.analyse));
    view().showItem(UserInfo, false);
    view().showItem(Logout, false);
    createPages();
    createDevicePage();
    initLifePage();
    for (int tab : kHiddenTabs)
        view().showTab(MainTabs, tab, false);
    view().selectTab(MainTabs, 0);

    connect(&view(), &LayoutView::itemClicked, this, &CMoviraMainDlg::onItemClicked);
    connect(&view(), &LayoutView::tabChanged, this, &CMoviraMainDlg::onTabChanged);
    m_endPoll.setInterval(kEndPollMs);
    connect(&m_endPoll, &QTimer::timeout, this, &CMoviraMainDlg::continueEnd);

    // Last, since it may reload the pages and hand a recording to m_outside, and both exist only
    // by now.
    startSession(options);
}

// Fills in whatever hooks the options left empty; loggedIn is always replaced.
AccountWorkers::Hooks CMoviraMainDlg::accountHooks(AccountWorkers::Hooks hooks)
{
    // Without a login operation, the program's service operations fill the hooks.
    if (!hooks.login)
        AccountWorkers::useServiceOperations(hooks);
    // The workers ask through dialogs that only the GUI thread may show.
    if (!hooks.loginDialog)
        hooks.loginDialog = [this](const QString& preset, LoginChoice& choice) {
            // The dialog's answer is passed back through a local variable, because the dialog
            // itself runs inside m_gate->run.
            bool confirmed = false;
            m_gate->run([&] { confirmed = showLoginDialog(preset, choice); });
            return confirmed;
        };
    if (!hooks.registrationDialog)
        hooks.registrationDialog = [this] {
            bool registered = false;
            m_gate->run([&] { registered = RegistrationFlow::run(this, *m_boxes); });
            return registered;
        };
    // Posted through the event loop, so loggedIn runs on the GUI thread even when a worker reports
    // the login.
    hooks.loggedIn = [this] { QMetaObject::invokeMethod(this, &CMoviraMainDlg::loggedIn, Qt::QueuedConnection); };
    return hooks;
}

void CMoviraMainDlg::createImport(BackgroundAnalysis::Analyse analyse)
{
    // An empty analysis falls back to the cached analysis in the program's cache folder.
    if (!analyse)
        analyse = cachedAnalysis(ProgramPaths::instance().analysisCacheDir());
    m_analysis = std::make_unique<BackgroundAnalysis>(DbControl::connection(), std::move(analyse));
    // A recorder number reported by the import starts a recorder login in the account workers.
    m_recorderAccount =
        std::make_unique<CurrentUserAccount>([this](const QString& number) { m_accounts.startRecorderLogin(number); });
    // When the footer progress calls back, every registered page reloads.
    m_progress = std::make_unique<FooterProgress>(view(), Progress, [this] {
        for (MainPage* page : std::as_const(m_pages))
            page->reload();
    });
    m_uploads = std::make_unique<UploadHandOff>();
    m_import = std::make_unique<ImportEngine>(*m_recorderAccount, *m_prompter, *m_progress, *m_uploads);
    // Holds a raw pointer to the analysis; this stays valid because stopWorkers resets the import
    // before the analysis.
    m_import->setStoredHandler(
        [analysis = m_analysis.get()](const QList<RecordingKey>& stored) { analysis->analyseImported(stored); });
    m_watch = std::make_unique<RecorderWatch>(
        *m_volumes,
        [this] {
            // Arrivals during the end are ignored, so no new import starts while the window waits
            // for the old one to stop.
            if (m_ending)
                return;
            m_import->arrivalCheck(ImportSettings::fromAppSettings());
            updateRecordingFolder();
        },
        [this](const QString& message) {
            m_boxes->warn(RecorderIdentity::failureText(message), Prompter::Text::ofId(Prompter::kTitleNotice),
                          Prompter::Text::ofId(Prompter::kButtonOk), 0);
        });
}

// The ECG, upload, download and report pages join m_pages in that order; the options page is
// hosted but not added, so it is never reloaded, cleared or asked about transfers.
void CMoviraMainDlg::createPages()
{
    m_pageEcg = new CPageEcg(*m_boxes);
    m_pageEcg->setFontFamily(AppSettings::instance().fontFace());
    m_pageEcg->setBackgroundAnalysis(m_analysis.get());
    view().hostWidget(EcgArea, m_pageEcg);
    addPage(m_pageEcg);
    // A recording handed in from outside waits while the account workers are busy, then goes
    // through showRecording.
    m_outside = new OutsideRecordings([this] { return m_accounts.isBusy(); },
                                      [this](const QString& path) { showRecording(path); }, this);

    m_pageUpload = new CPageUpload(*m_prompter);
    m_pageUpload->setSubjectQuestion(&CFileRenameDlg::ask);
    m_pageUpload->setBackgroundAnalysis(m_analysis.get());
    view().hostWidget(UploadArea, m_pageUpload);
    addPage(m_pageUpload);
    // Recordings the import queues for upload go through the page, which shows them.
    m_uploads->setTarget(m_pageUpload);
    connect(m_pageUpload, &CPageUpload::recordingOpenRequested, this, &CMoviraMainDlg::showRecording);

    m_pageDownload = new CPageDownload(*m_boxes);
    m_pageDownload->setBackgroundAnalysis(m_analysis.get());
    view().hostWidget(DownloadArea, m_pageDownload);
    addPage(m_pageDownload);
    // The footer names the queues' work while there is some.
    for (TransferQueueBridge* queue : {&m_pageUpload->queue(), &m_pageDownload->queue()}) {
        connect(queue, &TransferQueueBridge::rowsChanged, this, &CMoviraMainDlg::showQueueSummary);
        connect(queue, &TransferQueueBridge::eventArrived, this, &CMoviraMainDlg::showQueueSummary);
    }
    m_pageReport = new CPageReport(*m_boxes);
    m_pageReport->setReportDialog(&CAutoReportDlg::showReport);
    view().hostWidget(ReportArea, m_pageReport);
    addPage(m_pageReport);

    m_pageOptions = new CPageOptions(*m_boxes);
    // Saving the settings ends the window with Rebuild instead of Leave.
    m_pageOptions->setSaved([this] { requestEnd(Rebuild); });
    view().hostWidget(OptionsArea, m_pageOptions);
}

void CMoviraMainDlg::createDevicePage()
{
    view().selectTab(SettingsTabs, 0);
    m_deviceField = new QPlainTextEdit;
    // Read-only rather than disabled: a disabled box greys its text, and the recorder's number is
    // there to be read (and copied).
    m_deviceField->setReadOnly(true);
    view().hostWidget(DeviceField, m_deviceField);
}

// A user already logged in (e.g. when the window is rebuilt) gets the logged-in header, reloaded
// pages and a heartbeat; otherwise the header shows logged out and auto-login may start.
void CMoviraMainDlg::startSession(const MainWindowOptions& options)
{
    if (CurrentUser::get()) {
        showLoggedIn();
        for (MainPage* page : std::as_const(m_pages))
            page->reload();
        m_heartbeat.start(CurrentUser::get());
    } else {
        showLoggedOut();
        if (options.autoLogin)
            m_accounts.startAutoLogin();
    }
    if (options.watchVolumes)
        m_volumes->start();
    if (!options.recorderFolder.isEmpty())
        m_volumes->addSimulatedVolume(options.recorderFolder);
    if (options.startupRecorderRead)
        QTimer::singleShot(kStartupRecorderReadMs, this, &CMoviraMainDlg::readRecorder);
    // An empty path is dropped by OutsideRecordings::hand, so this is harmless when no file was
    // named.
    openRecordingFromOutside(options.recordingFile);
}

CMoviraMainDlg::~CMoviraMainDlg()
{
    stopWorkers();
}

// Order matters: the gate closes first, the import and transfers are told to stop, the account
// workers are joined, and only then are the import and analysis destroyed.
void CMoviraMainDlg::stopWorkers()
{
    // Workers waiting for a box are released first, so that joining them cannot wait for this thread.
    m_gate->close();
    m_import->requestStop();
    // An import waiting for its turn to upload is let go by the stopped upload.
    for (MainPage* page : std::as_const(m_pages))
        page->stopTransfer();
    // Safe to join now that the gate is closed, because no worker can still be waiting on this
    // thread.
    m_accounts.join();
    m_heartbeat.stop();
    // The import goes before the analysis, because its stored handler points at the analysis.
    m_import.reset();
    // The pages outlive this window's members: they stop listening before the analysis goes.
    m_pageUpload->setBackgroundAnalysis(nullptr);
    m_pageEcg->setBackgroundAnalysis(nullptr);
    m_pageDownload->setBackgroundAnalysis(nullptr);
    m_analysis.reset();
}

// Only the first call acts, since m_ending is set once the user agrees. Exactly one question is
// asked: the import question while an import runs, otherwise the queued-work question. A refusal
// returns with nothing changed.
void CMoviraMainDlg::requestEnd(int code)
{
    if (m_ending)
        return;
    if (RecorderState::instance().importInProgress()) {
        if (!m_boxes->confirm(Prompter::Text::ofId(kStopImportQuestion), Prompter::Text::ofId(Prompter::kTitleNotice)))
            return;
    } else if (!confirmQueuedWork()) {
        return;
    }
    m_ending = true;
    m_endCode = code;
    // Workers waiting for a box or a dialog are answered at once from now on.
    m_gate->close();
    m_heartbeat.stop();
    // Checked again after the question, to see whether there is an import to stop.
    if (RecorderState::instance().importInProgress()) {
        m_import->requestStop();
        showImportStopping();
    }
    for (MainPage* page : std::as_const(m_pages))
        page->stopTransfer();
    // Ends at once if nothing is running; otherwise the end poll takes over.
    continueEnd();
}

// The header and main tabs are disabled so that nothing new can start while the import winds down.
void CMoviraMainDlg::showImportStopping()
{
    view().header()->setEnabled(false);
    view().enableItem(MainTabs, false);
    view().setItemText(Progress, UiResources::instance().text(kImportStopping));
    view().showItem(Progress, true);
    setCursor(Qt::BusyCursor);
}

// Runs once from requestEnd and then on each m_endPoll tick until the import and all transfers
// have stopped; only then does the dialog end with the stored code.
void CMoviraMainDlg::continueEnd()
{
    // The import stops at its next file boundary, a transfer after its chunk; until then the window stays.
    if (RecorderState::instance().importInProgress() || transferRunning()) {
        if (!m_endPoll.isActive())
            m_endPoll.start();
        return;
    }
    m_endPoll.stop();
    endDialog(m_endCode);
}

// Example: a running upload gets the stop-upload question. Three queued transfers with none
// running get the queued-work question. Zero queued returns true without asking.
bool CMoviraMainDlg::confirmQueuedWork()
{
    // A running upload is asked about in the program's own words; work that only waits, in the queue's.
    if (transferRunning())
        return m_boxes->confirm(Prompter::Text::ofId(kStopUploadQuestion),
                                Prompter::Text::ofId(Prompter::kTitleNotice));
    return queuedTransfers() == 0
           || m_boxes->confirm(Prompter::Text::ofId(kQueuedWorkQuestion), Prompter::Text::ofId(Prompter::kTitleNotice));
}

// Sum over the registered pages; pages that keep the MainPage default count 0.
int CMoviraMainDlg::queuedTransfers() const
{
    int queued = 0;
    for (const MainPage* page : std::as_const(m_pages))
        queued += page->queuedTransfers();
    return queued;
}

// An empty summary line hides the footer item, so it shows only while a queue has work.
void CMoviraMainDlg::showQueueSummary()
{
    const QString line =
        TransferQueueBridge::footerLine(m_pageUpload->queue().summary(), m_pageDownload->queue().summary());
    view().setItemLine(QueueSummary, line);
    view().showItem(QueueSummary, !line.isEmpty());
}

bool CMoviraMainDlg::transferRunning() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const MainPage* page) { return page->transferRunning(); });
}

// Once the modal loop has returned, the workers are still stopped and awaited before the code goes
// back to the caller.
int CMoviraMainDlg::runModal()
{
    const int code = LayoutDialog::runModal();
    finishWorkers();
    return code;
}

// True only when all four hold: no account worker busy, no heartbeat thread left, no import in
// progress and no transfer running.
bool CMoviraMainDlg::workersEnded()
{
    return !m_accounts.isBusy() && m_heartbeat.isIdle() && !RecorderState::instance().importInProgress()
           && !transferRunning();
}

// Can be reached without requestEnd, so it repeats the stopping steps. It returns at once if
// everything has already ended. Otherwise it runs a local event loop until workersEnded(),
// cancelling service requests again on each tick.
void CMoviraMainDlg::finishWorkers()
{
    // However the run ended, a login answered from now on must not start a heartbeat for this window.
    m_ending = true;
    m_gate->close();
    m_heartbeat.stop();
    m_import->requestStop();
    if (workersEnded())
        return;
    // The window has gone; requests to the service are cancelled rather than waited for (each poll
    // cancels again, since a worker may have started its next request meanwhile). Waiting here with
    // the event loop running keeps the program answering the window system. This runs after the modal
    // loop has returned, so it is the only loop running.
    ApiCancelRunning();
    QEventLoop wait;
    QTimer poll;
    poll.setInterval(kEndPollMs);
    connect(&poll, &QTimer::timeout, &wait, [this, &wait] {
        if (workersEnded())
            wait.quit();
        else
            ApiCancelRunning();
    });
    poll.start();
    wait.exec();
}

// Left empty, so Escape never closes the main window.
void CMoviraMainDlg::reject() {}

// The close is ignored here and left to requestEnd, which may refuse or end the window later
// through endDialog.
void CMoviraMainDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    requestEnd(Leave);
}

// Null pages and pages already in the list are ignored, so each page is told about a login only
// once.
void CMoviraMainDlg::addPage(MainPage* page)
{
    if (page && !m_pages.contains(page))
        m_pages.append(page);
}

void CMoviraMainDlg::showLoggedOut()
{
    view().showItem(Login, true);
    view().showItem(Register, true);
    view().showItem(UserInfo, false);
    view().showItem(Logout, false);
    view().setItemText(UserName, QString());
    view().setItemText(UserNumber, QString());
    view().setItemText(UserTypeName, QString());
    updateRecordingFolder();
}

// Without a current user, this falls back to the logged-out header.
void CMoviraMainDlg::showLoggedIn()
{
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    if (!user) {
        showLoggedOut();
        return;
    }
    view().showItem(Login, false);
    view().showItem(Register, false);
    view().showItem(UserInfo, true);
    view().showItem(Logout, true);
    view().setItemText(UserName, user->name());
    view().setItemText(UserNumber, user->userNumber());
    view().setItemText(UserTypeName, user->userTypeText());
    // ug() equal to 1 picks the first skin, and any other value picks the second.
    const bool man = user->ug() == 1;
    view().setItemAttribute(UserInfo, QStringLiteral("skin"),
                            man ? QStringLiteral("dlg_btn_info_man") : QStringLiteral("dlg_btn_info_woman"));
    for (MainPage* page : std::as_const(m_pages))
        page->userChanged();
    updateRecordingFolder();
}

// Ignored once the window is ending, or if the user was released before this queued call ran.
void CMoviraMainDlg::loggedIn()
{
    // A login that the service answered only after the window began to end changes nothing here.
    if (m_ending || !CurrentUser::get())
        return;
    showLoggedIn();
    readRecorder();
    view().selectTab(MainTabs, kRemoteDataTab);
    view().selectTab(RemoteTabs, 0);
    // Rows a program that died left "uploading" go back into the queue before the pages list them.
    QueueReconciler::reconcile(CurrentUser::userNumber(), AppSettings::instance().dataRoot());
    for (MainPage* page : std::as_const(m_pages))
        page->reload();
    // start() stops any previous heartbeat first, so a repeated login leaves only one running.
    m_heartbeat.start(CurrentUser::get());
}

// With nothing queued, logout goes ahead without a question; with queued work, a refusal keeps the
// user logged in and the pages untouched.
void CMoviraMainDlg::logout()
{
    if (queuedTransfers() > 0 && !confirmQueuedWork())
        return;
    view().selectTab(MainTabs, 0);
    for (MainPage* page : std::as_const(m_pages))
        page->clear();
    // The heartbeat queries for the current user: it ends before the user is released.
    m_heartbeat.stop();
    CurrentUser::release();
    showLoggedOut();
}

void CMoviraMainDlg::readRecorder()
{
    m_watch->readRecorder();
}

// The field and folder change only when the scan succeeds; a failed scan leaves the last text.
void CMoviraMainDlg::showDevice()
{
    QString number;
    QString second;
    if (m_watch->driveScan(number, second)) {
        m_deviceField->setPlainText(number + QStringLiteral("      ") + second + QLatin1Char('\n'));
        updateRecordingFolder();
    }
}

// Example: user "123" and recorder "R9" give dataRoot + "123/R9/". If the recorder number fails
// isSafe, the folder is dataRoot + "123/". If the user number fails it, the ECG page gets an empty
// folder.
void CMoviraMainDlg::updateRecordingFolder()
{
    const QString user = CurrentUser::userNumber();
    const QString recorder = RecorderState::instance().number();
    if (!PathComponent::isSafe(user)) {
        m_pageEcg->setRecordingFolder(QString());
        return;
    }
    // The folder of the recorder last seen; before any recorder this session, the user's own folder
    // (which holds those of all the user's recorders).
    const QString userFolder = AppSettings::instance().dataRoot() + user + QLatin1Char('/');
    m_pageEcg->setRecordingFolder(PathComponent::isSafe(recorder) ? userFolder + recorder + QLatin1Char('/')
                                                                  : userFolder);
}

void CMoviraMainDlg::openRecordingFromOutside(const QString& path)
{
    m_outside->hand(path);
}

// Ignored while ending. Otherwise switches to the ECG tab, restores the window if minimised and
// brings it to the front.
void CMoviraMainDlg::showRecording(const QString& path)
{
    if (m_ending)
        return;
    view().selectTab(MainTabs, 0);
    m_pageEcg->openRecording(path);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void CMoviraMainDlg::onItemClicked(int id)
{
    switch (id) {
    case Close:
        requestEnd(Leave);
        break;
    // The button's skin is updated by changeEvent, not here, so it also follows changes from
    // outside.
    case Maximise:
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        break;
    case Minimise:
        showMinimized();
        break;
    case Help:
        m_urls->open(UiResources::instance().text(kHelpAddress));
        break;
    case LifeLink:
        m_urls->open(UiResources::instance().text(kLifeAddress));
        break;
    case Login:
        m_accounts.startLogin();
        break;
    case Register:
        m_accounts.startRegistration();
        break;
    // Does nothing without a hook or a user; afterwards the header is reread, since the dialog may
    // have changed the details.
    case UserInfo:
        if (m_userInfoDialog && CurrentUser::get()) {
            m_userInfoDialog();
            showLoggedIn();
        }
        break;
    case Logout:
        logout();
        break;
    case DeviceButton:
        showDevice();
        break;
    default:
        break;
    }
}

// Only main-tab changes matter. The remote-data tab without a user is refused and m_lastTab is
// kept, so requireLogin can return to it.
void CMoviraMainDlg::onTabChanged(int id, int index)
{
    if (id != MainTabs)
        return;
    if (index == kRemoteDataTab && !CurrentUser::get()) {
        requireLogin();
        return;
    }
    m_lastTab = index;
}

// Blocking the view's signals stops the reselection from calling onTabChanged again.
void CMoviraMainDlg::requireLogin()
{
    {
        const QSignalBlocker block(&view());
        view().selectTab(MainTabs, m_lastTab);
    }
    m_boxes->warn(Prompter::Text::ofId(kLoginFirst), Prompter::Text::ofId(Prompter::kTitleNotice),
                  Prompter::Text::ofId(Prompter::kButtonOk), kRefusalSeconds);
    m_accounts.startLogin();
}

// Anything other than kConfirmed counts as cancelled and leaves choice untouched.
bool CMoviraMainDlg::showLoginDialog(const QString& preset, LoginChoice& choice)
{
    CUserLoginDlg dialog(preset, *m_boxes, this);
    if (dialog.runModal() != CUserLoginDlg::kConfirmed)
        return false;
    choice = dialog.choice();
    return true;
}

void CMoviraMainDlg::initLifePage()
{
    m_lifeBrowser = new QTextBrowser;
    // The browser never navigates by itself; only http and https links are passed to the URL
    // opener, and any other link does nothing.
    m_lifeBrowser->setOpenLinks(false);
    m_lifeBrowser->setStyleSheet(QStringLiteral("QTextBrowser { background: #FFFFFF; border: none; }"));
    connect(m_lifeBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            m_urls->open(url.toString());
    });
    view().hostWidget(LifeHost, m_lifeBrowser);
    // The page installed beside the program; the copy built into the program stands in for it.
    const QString installed = ProgramPaths::instance().resourceDir() + QStringLiteral("zelmarindlife.html");
    m_lifeBrowser->setSource(QFileInfo::exists(installed) ? QUrl::fromLocalFile(installed)
                                                          : QUrl(QStringLiteral("qrc:/pages/zelmarindlife.html")));
}

// Handled after the base class; while minimised the skin is left as it was, and it is set on the
// next restore.
void CMoviraMainDlg::changeEvent(QEvent* event)
{
    LayoutDialog::changeEvent(event);
    // However the window was maximised or restored (button, caption, window manager), the button shows
    // the other state.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        view().setItemAttribute(Maximise, QStringLiteral("skin"),
                                isMaximized() ? QStringLiteral("dlg_btn_normal") : QStringLiteral("dlg_btn_max"));
}
