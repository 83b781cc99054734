/*
 * Tests CMoviraMainDlg: logged-out and logged-in states, tab gating, one account worker at a time,
 * the registration and user-info dialogs, the heartbeat, footer progress, header buttons, keys,
 * closing during an import, and not waiting on a service that never answers. Windows are built
 * from quietOptions, so only what a test starts runs, and dialogs, queries and the URL opener are
 * swapped in through MainWindowOptions. initTestCase opens the program folder in a temporary
 * directory; cleanup releases CurrentUser after every test, and tests reset the shared
 * RecorderState they touch. Service tests use ReferenceService, or SilentService, whose
 * FakeHttpServer holds requests until released. Modal boxes block their caller, so polls answer
 * them.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/data/userinformation.h"
#include "core/db/dbcontrol.h"
#include "core/recorder/recorderstate.h"
#include "core/service/apiconnect.h"
#include "core/service/passwordhash.h"
#include "core/service/servicetoken.h"
#include "platform/recordervolumes.h"
#include "support/fakehttpserver.h"
#include "support/recordingfiles.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "ui/ctrl/owneredit.h"
#include "ui/dialogs/colorstatic.h"
#include "ui/dialogs/userinfomodifydlg.h"
#include "ui/dialogs/userregistdlg.h"
#include "ui/ecg/pageecg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/footerprogress.h"
#include "ui/main/moviramaindlg.h"
#include "ui/main/userinfohook.h"
#include "ui/mainwindowtests.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {

// Layout ids passed to view(); MainTabs and SettingsTabs are also the ids given to selectTab and
// currentTab.
enum Item : int
{
    Login = 1001,
    Register = 1002,
    UserInfo = 1003,
    Logout = 1004,
    UserName = 1005,
    UserNumber = 1006,
    UserTypeName = 1007,
    Maximise = 505,
    Close = 504,
    MainTabs = 10000,
    SettingsTabs = 5000,
    Progress = 3001,
};

// Records each address instead of opening it and reports success; it keeps a reference, so the
// caller's list must outlive it.
class RecordingOpener final : public UrlOpener
{
public:
    explicit RecordingOpener(QStringList& opened)
        : m_opened(opened)
    {
    }
    bool open(const QString& address) override
    {
        m_opened.append(address);
        return true;
    }

private:
    QStringList& m_opened;
};

// Turns off auto login, the startup recorder read and volume watching, so a window starts logged
// out with no work of its own.
MainWindowOptions quietOptions()
{
    MainWindowOptions options;
    options.autoLogin = false;
    options.startupRecorderRead = false;
    options.watchVolumes = false;
    return options;
}

// A service that takes requests and never answers them, until the test lets them go. The stall time
// is long, so that a request ends only when the test releases it.
class SilentService
{
public:
    SilentService()
    {
        // Up to four requests can be held; each reply never answers until released.
        for (int i = 0; i < 4; ++i)
            m_server.push({200, QByteArray(), FakeHttpServer::Reply::Kind::NeverAnswer});
        // 60 is the stall time that the class comment describes.
        pointServiceClientAt(m_server.port(), 60);
    }
    // Releases held requests so none is still waiting when the server goes.
    ~SilentService() { m_server.releaseHeld(); }
    FakeHttpServer& server() { return m_server; }

private:
    FakeHttpServer m_server;
};

// Answers the first modal box that opens by clicking its button with the given id; records its text.
void answerNextBox(int buttonId, QString* text)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, buttonId, text] {
        auto* box = qobject_cast<LayoutDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped and queued for deletion before the click, because the click ends the box's loop
        // and control returns to the test.
        poll->stop();
        poll->deleteLater();
        // The text is read before the click, while the box still exists; a box without area
        // "11003" records an empty string.
        if (text) {
            const auto* message = box->findChild<CColorStatic*>(QStringLiteral("11003"));
            *text = message ? message->text() : QString();
        }
        QTest::mouseClick(box->view().item(buttonId), Qt::LeftButton);
    });
    poll->start();
}

bool visible(CMoviraMainDlg& window, int id)
{
    return window.view().isItemVisible(id);
}

} // namespace

class TestMoviraMainDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // m_dir is created with the test object; an invalid directory would leave no program
        // folder for the later tests.
        QVERIFY(m_dir.isValid());
        MainWindowTests::openProgramFolder(m_dir);
    }
    void cleanupTestCase() { DbControl::DBDeInit(); }
    // Each test starts logged out even if the one before logged in.
    void cleanup() { CurrentUser::release(); }

    void startsLoggedOut()
    {
        CMoviraMainDlg window(quietOptions());
        window.show();
        QVERIFY(visible(window, Login));
        QVERIFY(visible(window, Register));
        QVERIFY(!visible(window, UserInfo));
        QVERIFY(!visible(window, Logout));
        QVERIFY(!visible(window, Progress));
        const auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("10000"));
        QVERIFY(tabs);
        // Seven tabs; 1, 3 and 5 are hidden while logged out, and tab 2 is shown as "远程数据".
        QCOMPARE(tabs->count(), 7);
        for (int hidden : {1, 3, 5})
            QVERIFY(!tabs->isTabVisible(hidden));
        for (int shown : {0, 2, 4, 6})
            QVERIFY(tabs->isTabVisible(shown));
        QCOMPARE(tabs->tabText(2), QStringLiteral("远程数据"));
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("3010")));
    }

    void remoteDataTabNeedsLogin()
    {
        std::atomic<int> dialogs{0};
        MainWindowOptions options = quietOptions();
        // Counts openings and declines, so no login follows.
        options.account.loginDialog = [&dialogs](const QString&, LoginChoice&) {
            ++dialogs;
            return false;
        };
        CMoviraMainDlg window(std::move(options));
        window.show();
        QString shown;
        // Armed first: selecting tab 2 while logged out shows the prompt modally, and selectTab
        // returns only after it is answered.
        answerNextBox(3, &shown);
        window.view().selectTab(MainTabs, 2);
        // The selection is refused and tab 0 stays current; the login dialog then opens on a
        // worker, hence QTRY.
        QCOMPARE(window.view().currentTab(MainTabs), 0);
        QCOMPARE(shown, QStringLiteral("请登录后使用此功能"));
        QTRY_COMPARE(dialogs.load(), 1);
        // Waits for the worker to end before the window is destroyed.
        QTRY_VERIFY(!window.accountWorkers().isBusy());
        // Other tabs change freely.
        window.view().selectTab(MainTabs, 4);
        QCOMPARE(window.view().currentTab(MainTabs), 4);
    }

    void oneAccountWorkerAtATime()
    {
        QSemaphore release;
        std::atomic<int> dialogs{0};
        MainWindowOptions options = quietOptions();
        // Blocks the worker on the semaphore, so the window stays busy until the test releases it.
        options.account.loginDialog = [&](const QString&, LoginChoice&) {
            ++dialogs;
            release.acquire();
            return false;
        };
        CMoviraMainDlg window(std::move(options));
        // The second click is ignored while the first login runs: one dialog only, and
        // registration and recorder login are refused too.
        QTest::mouseClick(window.view().item(Login), Qt::LeftButton);
        QTest::mouseClick(window.view().item(Login), Qt::LeftButton);
        QVERIFY(!window.accountWorkers().startRegistration());
        QVERIFY(!window.accountWorkers().startRecorderLogin(QStringLiteral("QTR-1010000042")));
        QTRY_COMPARE(dialogs.load(), 1);
        // Lets the first worker end; only then does a new login start.
        release.release();
        QTRY_VERIFY(!window.accountWorkers().isBusy());
        QVERIFY(window.accountWorkers().startLogin());
        QTRY_COMPARE(dialogs.load(), 2);
        release.release();
        // Released before join, otherwise join would wait on the blocked dialog forever.
        window.accountWorkers().join();
    }

    // Both ways into the registration open the program's registration dialog: the register button and a
    // recorder that the service reports as bound to nobody.
    void registrationOpensTheDialog_data()
    {
        QTest::addColumn<bool>("fromRecorder");
        QTest::newRow("register button") << false;
        QTest::newRow("unbound recorder") << true;
    }
    void registrationOpensTheDialog()
    {
        QFETCH(bool, fromRecorder);
        MainWindowOptions options = quietOptions();
        // Real service operations except equipmentQuery, which returns 1 with an empty user
        // number: a recorder bound to nobody.
        AccountWorkers::useServiceOperations(options.account);
        options.account.equipmentQuery = [](const QString&, QString& userNumber, QString&) {
            userNumber.clear();
            return 1;
        };
        CMoviraMainDlg window(std::move(options));
        window.show();
        // The dialog runs modally: a poll finds it, notes its owner and cancels it.
        QWidget* owner = nullptr;
        bool busyWhileOpen = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* dialog = qobject_cast<CUserRegistDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            owner = dialog->parentWidget();
            // Checked while the dialog is open: a registration counts as account work.
            busyWhileOpen = window.accountWorkers().isBusy();
            QTest::mouseClick(dialog->view().item(CUserRegistDlg::CancelButton), Qt::LeftButton);
        });
        poll.start();
        if (fromRecorder)
            QVERIFY(window.accountWorkers().startRecorderLogin(QStringLiteral("QTR-1010000042")));
        else
            QTest::mouseClick(window.view().item(Register), Qt::LeftButton);
        QTRY_VERIFY(owner);
        // The dialog is owned by the main window.
        QCOMPARE(owner, &window);
        QVERIFY(busyWhileOpen);
        QTRY_VERIFY(!window.accountWorkers().isBusy());
        // A cancelled registration leaves the window logged out.
        QVERIFY(visible(window, Login));
    }

    void registeredAccountIsLoggedIn()
    {
        ReferenceService service;
        REQUIRE_REFERENCE_SERVICE(service, true);
        pointServiceClientAt(service.httpPort());
        MainWindowOptions options = quietOptions();
        // Stands in for the dialog by logging the demo user in directly; succeeds only when
        // userLogin returns 1.
        options.account.registrationDialog = [&service] {
            QString hash;
            HashPassword(service.demoPassword(), hash);
            QString message;
            return UserInformation::create()->userLogin(service.demoUser(), hash, 0, 0, message) == 1;
        };
        CMoviraMainDlg window(std::move(options));
        window.show();
        QVERIFY(window.accountWorkers().startRegistration());
        QTRY_VERIFY(visible(window, Logout));
        QCOMPARE(window.view().itemText(UserNumber), service.demoUser());
        window.accountWorkers().join();
    }

    void userInfoButtonOpensTheDialog()
    {
        ReferenceService service;
        REQUIRE_REFERENCE_SERVICE(service, true);
        pointServiceClientAt(service.httpPort());
        QString hash;
        HashPassword(service.demoPassword(), hash);
        QString message;
        QCOMPARE(UserInformation::create()->userLogin(service.demoUser(), hash, 0, 0, message), 1);
        CMoviraMainDlg window(quietOptions());
        UserInfoHook::install(window);
        window.show();
        QVERIFY(visible(window, UserInfo));
        QWidget* owner = nullptr;
        QString shownNumber;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* dialog = qobject_cast<CUserInfoModifyDlg*>(QApplication::activeModalWidget());
            // Waits until the dialog is no longer busy, so its user-number field has been filled.
            if (!dialog || dialog->isBusy())
                return;
            poll.stop();
            owner = dialog->parentWidget();
            shownNumber = dialog->field(CUserInfoModifyDlg::UserNumber)->readText();
            QTest::mouseClick(dialog->view().item(CUserInfoModifyDlg::CancelButton), Qt::LeftButton);
        });
        poll.start();
        // The click returns only after the modal dialog has been cancelled, so the results need no
        // QTRY.
        QTest::mouseClick(window.view().item(UserInfo), Qt::LeftButton);
        QCOMPARE(owner, &window);
        QCOMPARE(shownNumber, service.demoUser());
        QCOMPARE(window.view().itemText(UserNumber), service.demoUser());
    }

    void loginAndLogout()
    {
        ReferenceService service;
        REQUIRE_REFERENCE_SERVICE(service, true);
        pointServiceClientAt(service.httpPort());
        QString hash;
        HashPassword(service.demoPassword(), hash);
        std::atomic<int> heartbeats{0};
        MainWindowOptions options = quietOptions();
        // Any call with a non-empty preset is declined; an empty preset is answered with the demo
        // user and hashed password.
        options.account.loginDialog = [&](const QString& preset, LoginChoice& choice) {
            if (!preset.isEmpty())
                return false;
            choice.userNumber = service.demoUser();
            choice.password = hash;
            return true;
        };
        options.heartbeatQuery = [&heartbeats](UserInformation&) { ++heartbeats; };
        CMoviraMainDlg window(std::move(options));
        window.show();
        // Set before the login so the ECG folder includes this recorder.
        RecorderState::instance().setNumber(QStringLiteral("QTR-1010000042"));
        QVERIFY(window.accountWorkers().startLogin());
        QTRY_VERIFY(visible(window, Logout));
        QVERIFY(!visible(window, Login));
        QVERIFY(!visible(window, Register));
        QVERIFY(visible(window, UserInfo));
        QCOMPARE(window.view().itemText(UserNumber), service.demoUser());
        QVERIFY(!window.view().itemText(UserName).isEmpty());
        // A login switches to tab 2.
        QCOMPARE(window.view().currentTab(MainTabs), 2);
        QTRY_VERIFY(heartbeats.load() >= 1);
        QVERIFY(window.heartbeat().isRunning());
        // The ECG tab opens files in the user's folder of this recorder.
        QCOMPARE(window.pageEcg()->recordingFolder(),
                 AppSettings::instance().dataRoot() + service.demoUser() + QStringLiteral("/QTR-1010000042/"));
        // Before any recorder, the user's own folder, which holds the folders of all the user's recorders.
        RecorderState::instance().setNumber(QString());
        // Recomputes the logged-in state after the recorder number was cleared.
        window.showLoggedIn();
        QCOMPARE(window.pageEcg()->recordingFolder(),
                 AppSettings::instance().dataRoot() + service.demoUser() + QLatin1Char('/'));

        // The heartbeat waits a minute between queries; logging out must not wait for that.
        QTest::mouseClick(window.view().item(Logout), Qt::LeftButton);
        // Checked right after the click, without QTRY: the stop does not wait out the heartbeat's
        // pause.
        QVERIFY(!window.heartbeat().isRunning());
        QVERIFY(!CurrentUser::get());
        QVERIFY(visible(window, Login));
        QVERIFY(!visible(window, Logout));
        QVERIFY(!visible(window, UserInfo));
        QCOMPARE(window.view().itemText(UserNumber), QString());
        QCOMPARE(window.view().itemText(UserTypeName), QString());
        QCOMPARE(window.view().currentTab(MainTabs), 0);
        QVERIFY(window.pageEcg()->recordingFolder().isEmpty());
        // Leaves no recorder number for the next tests.
        RecorderState::instance().setNumber(QString());
    }

    void deviceButtonReadsTheRecorder()
    {
        CMoviraMainDlg window(quietOptions());
        // Writes an ecg_config.dat holding number "QTR-1020000007" and version "HW2.1 FW3.4" into
        // a temporary directory.
        QTemporaryDir dir;
        QVERIFY(RecordingFiles::write(dir.filePath(QStringLiteral("ecg_config.dat")),
                                      RecordingFiles::identity("QTR-1020000007", "HW2.1 FW3.4")));
        {
            // Mounted before the window watched: only the scan finds it.
            const QSignalBlocker quiet(&window.volumes());
            window.volumes().addSimulatedVolume(dir.path());
        }
        // Button 6101 starts the scan, the only way this volume can be found.
        QTest::mouseClick(window.view().item(6101), Qt::LeftButton);
        const auto* field = window.findChild<QPlainTextEdit*>(QStringLiteral("6102"));
        QVERIFY(field);
        // Number, six spaces, version, then a line break.
        QCOMPARE(field->toPlainText(), QStringLiteral("QTR-1020000007      HW2.1 FW3.4\n"));
        QCOMPARE(RecorderState::instance().root(), dir.path());
        // Clears the shared recorder state for later tests.
        RecorderState::instance().setRoot(QString());
        RecorderState::instance().setNumber(QString());
    }

    void rebuiltWhileLoggedIn()
    {
        ReferenceService service;
        REQUIRE_REFERENCE_SERVICE(service, true);
        pointServiceClientAt(service.httpPort());
        QString hash;
        HashPassword(service.demoPassword(), hash);
        QString message;
        // Logs in before the window exists; the window then starts in the logged-in state with the
        // heartbeat running.
        QCOMPARE(UserInformation::create()->userLogin(service.demoUser(), hash, 0, 0, message), 1);
        MainWindowOptions options = quietOptions();
        options.heartbeatQuery = [](UserInformation&) {};
        CMoviraMainDlg window(std::move(options));
        QVERIFY(visible(window, Logout));
        QCOMPARE(window.view().itemText(UserNumber), service.demoUser());
        QVERIFY(window.heartbeat().isRunning());
    }

    void heartbeatStopsAtOnce()
    {
        std::atomic<int> queries{0};
        // An hour between queries: the first query runs at start, so a second within the test can
        // come only from the restart.
        HeartbeatWorker heartbeat(std::chrono::hours(1));
        heartbeat.setQuery([&queries](UserInformation&) { ++queries; });
        heartbeat.start(UserInformation::create());
        QTRY_COMPARE(queries.load(), 1);
        // Returns without waiting out the hour's pause.
        heartbeat.stop();
        QVERIFY(!heartbeat.isRunning());
        heartbeat.start(UserInformation::create());
        QTRY_COMPARE(queries.load(), 2);
        // Destruction stops it too.
    }

    void footerShowsImportProgress()
    {
        CMoviraMainDlg window(quietOptions());
        window.show();
        int completed = 0;
        // Drives item Progress of the window's view; the callback counts completions.
        FooterProgress progress(window.view(), Progress, [&completed] { ++completed; });
        progress.progressVisible(true);
        progress.progressValue(40);
        QTRY_VERIFY(visible(window, Progress));
        // The bar's value is held as the text attribute "value".
        QTRY_COMPARE(window.view().itemAttribute(Progress, QStringLiteral("value")), QStringLiteral("40"));
        progress.progressValue(100);
        progress.progressVisible(false);
        // Reaching 100 and hiding the bar calls the callback once.
        QTRY_COMPARE(completed, 1);
        QTRY_VERIFY(!visible(window, Progress));
    }

    void headerButtons()
    {
        QStringList opened;
        MainWindowOptions options = quietOptions();
        // The window owns the opener; opened is declared before the window, so it outlives it.
        options.urlOpener = std::make_unique<RecordingOpener>(opened);
        CMoviraMainDlg window(std::move(options));
        window.show();
        // Items 513 and 7001 open texts 10 and 2003, in that order.
        QTest::mouseClick(window.view().item(513), Qt::LeftButton);
        QTest::mouseClick(window.view().item(7001), Qt::LeftButton);
        QCOMPARE(opened, (QStringList{UiResources::instance().text(10), UiResources::instance().text(2003)}));

        window.showMaximized();
        // The maximise button's skin follows the window's state.
        QTRY_COMPARE(window.view().itemAttribute(Maximise, QStringLiteral("skin")), QStringLiteral("dlg_btn_normal"));
        window.showNormal();
        QTRY_COMPARE(window.view().itemAttribute(Maximise, QStringLiteral("skin")), QStringLiteral("dlg_btn_max"));

        QTest::mouseClick(window.view().item(504), Qt::LeftButton);
        // The close button ends the window with Leave.
        QCOMPARE(window.result(), int(CMoviraMainDlg::Leave));
    }

    // Escape leaves the main window alone; Enter presses nothing in it.
    void keysDoNotEndTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }

    void keysDoNotEndTheWindow()
    {
        QFETCH(int, key);
        CMoviraMainDlg window(quietOptions());
        window.show();
        // Waits until the window is active, so the key events reach it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The device page shows the one push button of the window.
        window.view().selectTab(MainTabs, 4);
        window.view().selectTab(SettingsTabs, 1);
        QVERIFY(window.view().item(6101)->isVisible());
        // Spies on item clicks to show that Enter does not press button 6101.
        QSignalSpy clicks(&window.view(), &LayoutView::itemClicked);
        QTest::keyClick(&window, Qt::Key(key));
        // Sent to the window and to the tab widget, since either could take the key.
        QTest::keyClick(window.view().item(MainTabs), Qt::Key(key));
        QVERIFY(window.isVisible());
        QCOMPARE(window.result(), 0);
        QVERIFY(clicks.isEmpty());
        // The system close command still ends it.
        window.close();
        QCOMPARE(window.result(), int(CMoviraMainDlg::Leave));
    }

    void closingDuringAnImportAsksFirst()
    {
        CMoviraMainDlg window(quietOptions());
        window.show();
        // The import mark alone stands for a running import: it ends when the mark goes.
        QVERIFY(RecorderState::instance().beginImport());
        QString question;
        // Answers 2 and records the question: the window neither ends nor hides.
        answerNextBox(2, &question);
        QTest::mouseClick(window.view().item(Close), Qt::LeftButton);
        QCOMPARE(question, UiResources::instance().text(4110));
        QVERIFY(!window.isEnding());
        QVERIFY(window.isVisible());

        // Answers 1: the window starts ending but stays shown with result 0, shows text 4111 in
        // the footer and disables the header until the import ends.
        answerNextBox(1, nullptr);
        window.close();
        QVERIFY(window.isEnding());
        QVERIFY(window.isVisible());
        QCOMPARE(window.result(), 0);
        QVERIFY(visible(window, Progress));
        QCOMPARE(window.view().itemText(Progress), UiResources::instance().text(4111));
        QVERIFY(!window.view().header()->isEnabled());
        RecorderState::instance().endImport();
        // Ending the import finishes the close with Leave.
        QTRY_COMPARE(window.result(), int(CMoviraMainDlg::Leave));
        QVERIFY(!window.isVisible());
    }

    // Logging out while the heartbeat waits for a service that does not answer returns at once; the
    // query ends by itself later with its own reference to the user.
    void logoutDoesNotWaitForTheService()
    {
        SilentService service;
        // A token and a current user make the window start logged in, with the heartbeat's first
        // query held by the server.
        ServiceToken::instance().replace(QStringLiteral("token"));
        CurrentUser::set(UserInformation::create());
        MainWindowOptions options = quietOptions();
        options.heartbeatPeriod = std::chrono::hours(1);
        CMoviraMainDlg window(std::move(options));
        window.show();
        QVERIFY(window.heartbeat().isRunning());
        QTRY_COMPARE(service.server().heldConnections(), 1);

        QTest::mouseClick(window.view().item(Logout), Qt::LeftButton);
        // Still one held connection: the logout neither waited for the query nor ended it; the
        // heartbeat is stopped but not idle while the query is out.
        QCOMPARE(service.server().heldConnections(), 1);
        QVERIFY(!window.heartbeat().isRunning());
        QVERIFY(!window.heartbeat().isIdle());
        QVERIFY(!CurrentUser::get());
        QVERIFY(visible(window, Login));

        service.server().releaseHeld();
        // Releasing the request lets the query end, and only then is the heartbeat idle.
        QTRY_VERIFY(window.heartbeat().isIdle());
        // Clears the shared token for later tests.
        ServiceToken::instance().clear();
    }

    // Closing the window while an automatic login waits for the service: the window goes at once, the
    // program keeps answering events until the request has ended, and the late success changes nothing.
    void closingDoesNotWaitForTheService()
    {
        SilentService service;
        MainWindowOptions options = quietOptions();
        options.autoLogin = true;
        // A manual login fails; the auto login sends a request that is held, then sets a user and
        // reports success.
        options.account.login = [](const LoginChoice&, QString&) { return 0; };
        options.account.autoLogin = [](QString&) {
            QString reply;
            ApiConnect(QStringLiteral("/api/userlogin"), reply);
            CurrentUser::set(UserInformation::create());
            return 1;
        };
        options.heartbeatQuery = [](UserInformation&) {};
        CMoviraMainDlg window(std::move(options));
        window.show();
        QTRY_COMPARE(service.server().heldConnections(), 1);

        QTest::mouseClick(window.view().item(Close), Qt::LeftButton);
        // Close ends the window at once with Leave while the auto login still waits.
        QCOMPARE(window.result(), int(CMoviraMainDlg::Leave));
        QVERIFY(!window.isVisible());
        QVERIFY(window.accountWorkers().isBusy());

        // The service never answers: ending cancels the request instead of waiting for its time-out.
        // A watchdog far inside the service's 60 s stall window lets go of the request should the cancel
        // not work, so that the test fails instead of waiting for the time-out.
        bool busyWhileWaiting = false;
        bool answeredByWatchdog = false;
        // Runs only if finishWorkers processes events while waiting, and the worker must still be
        // busy then.
        QTimer::singleShot(0, &window, [&] { busyWhileWaiting = window.accountWorkers().isBusy(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &window, [&] {
            answeredByWatchdog = true;
            service.server().releaseHeld();
        });
        watchdog.start(20000);
        // Returns only once the account worker has ended.
        window.finishWorkers();
        QVERIFY(!answeredByWatchdog);
        QVERIFY(busyWhileWaiting);
        QVERIFY(!window.accountWorkers().isBusy());
        // Releases anything still held before the service goes.
        service.server().releaseHeld();
        QCoreApplication::processEvents();
        // The late success starts no heartbeat and shows no logged-in state.
        QVERIFY(!window.heartbeat().isRunning());
        QVERIFY(!visible(window, Logout));
    }

    // Renders every shown tab in the three languages into MOVIRA_SCREENSHOT_DIR when it is set.
    void screenshots()
    {
        // Without the variable the test is skipped.
        const QString folder = qEnvironmentVariable("MOVIRA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("MOVIRA_SCREENSHOT_DIR not set");
        QDir().mkpath(folder);
        for (const QString& language : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}) {
            UiResources::instance().load(language, QStringLiteral("zh_CN"));
            CMoviraMainDlg window(quietOptions());
            window.show();
            // Tabs 0, 4 and 6; the 50 ms wait lets each tab paint before the grab.
            for (int tab : {0, 4, 6}) {
                window.view().selectTab(MainTabs, tab);
                QTest::qWait(50);
                QVERIFY(window.grab().save(QStringLiteral("%1/main-%2-tab%3.png").arg(folder, language).arg(tab)));
            }
            window.view().selectTab(MainTabs, 4);
            // Inside tab 4, settings tab 1 is saved as "device" and settings tab 2 as "about".
            window.view().selectTab(5000, 1);
            QVERIFY(window.grab().save(QStringLiteral("%1/main-%2-device.png").arg(folder, language)));
            window.view().selectTab(5000, 2);
            QVERIFY(window.grab().save(QStringLiteral("%1/main-%2-about.png").arg(folder, language)));
        }
        // Restores language "0", which the texts in the other tests depend on.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }

private:
    // Holds the program folder for every test; it is removed with the test object.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestMoviraMainDlg)
#include "test_moviramaindlg.moc"
