/*
 * Runs the main window's account flows on one worker thread at a time. start claims an atomic busy
 * flag, collects the previous thread and launches a jthread for one flow. Each flow uses hooks for
 * dialogs and service operations, treats a result of 1 as success, calls loggedIn on success and
 * otherwise warns through the prompter. The recorder flow chains into registration or login on the
 * same thread.
 */
#include "ui/main/accountworkers.h"

#include "core/common/log.h"
#include "core/common/prompter.h"
#include "core/data/userinformation.h"

namespace {

constexpr int kTitleLoginFailed = 3001;
constexpr int kTitleAutoLoginFailed = 3002;

} // namespace

void AccountWorkers::useServiceOperations(Hooks& hooks)
{
    // Each call makes a fresh account object through UserInformation::create for that single
    // operation; the service fills message.
    hooks.autoLogin = [](QString& message) { return UserInformation::create()->userAutoLogin(message); };
    hooks.login = [](const LoginChoice& choice, QString& message) {
        return UserInformation::create()->userLogin(choice.userNumber, choice.password, choice.autoLogin,
                                                    choice.savePassword, message);
    };
    hooks.equipmentQuery = [](const QString& device, QString& userNumber, QString& message) {
        return UserInformation::create()->equipmentQuery(device, userNumber, message);
    };
}

AccountWorkers::AccountWorkers(Hooks hooks, Prompter& prompter)
    : m_hooks(std::move(hooks))
    , m_prompter(prompter)
{
}

AccountWorkers::~AccountWorkers() = default;

void AccountWorkers::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool AccountWorkers::start(std::function<void()> work)
{
    bool idle = false;
    // The exchange succeeds only when the flag was false, and sets it true in the same step; with
    // two quick clicks, the second sees true and returns false without touching m_thread.
    if (!m_busy.compare_exchange_strong(idle, true))
        return false;
    // The previous worker has cleared the flag and is ending; collect it before reusing the handle.
    join();
    m_thread = std::jthread([this, work = std::move(work)] {
        work();
        // Cleared only after the whole flow, dialogs included, so isBusy stays true until it ends.
        m_busy.store(false);
    });
    return true;
}

bool AccountWorkers::startAutoLogin()
{
    return start([this] { autoLogin(); });
}

bool AccountWorkers::startLogin()
{
    // An empty preset opens the login dialog with no user number filled in.
    return start([this] { login(QString()); });
}

bool AccountWorkers::startRegistration()
{
    return start([this] { registration(); });
}

bool AccountWorkers::startRecorderLogin(const QString& deviceNumber)
{
    return start([this, deviceNumber] { recorderLogin(deviceNumber); });
}

void AccountWorkers::autoLogin()
{
    QString message;
    // A missing hook counts as failure; only a result of exactly 1 is success.
    if (m_hooks.autoLogin && m_hooks.autoLogin(message) == 1) {
        if (m_hooks.loggedIn)
            m_hooks.loggedIn();
        return;
    }
    // A failed automatic login with no message stays silent, whereas a failed login always warns.
    if (!message.isEmpty())
        m_prompter.warn(Prompter::Text::of(message), Prompter::Text::ofId(kTitleAutoLoginFailed),
                        Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

void AccountWorkers::login(const QString& preset)
{
    LoginChoice choice;
    // A closed dialog, or no dialog hook at all, ends the flow with no message.
    if (!m_hooks.loginDialog || !m_hooks.loginDialog(preset, choice))
        return;
    QString message;
    if (m_hooks.login && m_hooks.login(choice, message) == 1) {
        if (m_hooks.loggedIn)
            m_hooks.loggedIn();
        return;
    }
    m_prompter.warn(Prompter::Text::of(message), Prompter::Text::ofId(kTitleLoginFailed),
                    Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

void AccountWorkers::registration()
{
    if (!m_hooks.registrationDialog) {
        MLOG_INFO(QStringLiteral("用户注册界面不可用"));
        return;
    }
    if (m_hooks.registrationDialog() && m_hooks.loggedIn)
        m_hooks.loggedIn();
}

void AccountWorkers::recorderLogin(const QString& deviceNumber)
{
    QString userNumber;
    QString message;
    // A missing query hook also warns, with an empty message text.
    if (!m_hooks.equipmentQuery || m_hooks.equipmentQuery(deviceNumber, userNumber, message) != 1) {
        m_prompter.warn(Prompter::Text::of(message), Prompter::Text::ofId(Prompter::kTitleNotice),
                        Prompter::Text::ofId(Prompter::kButtonOk), 0);
        return;
    }
    // This worker holds the busy flag, so the registration or login runs on it directly.
    if (userNumber.isEmpty())
        registration();
    else
        login(userNumber);
}
