#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class Prompter;

// What the login dialog hands back when it is confirmed.
struct LoginChoice
{
    QString userNumber;
    QString password; // the digest, or a remembered password passed on unchanged
    int autoLogin = 0;
    int savePassword = 0;
};

// The account workers of the main window: automatic login, login, registration and recorder login.
// Each runs on its own thread; at most one runs at a time (a start while one runs is ignored). Dialogs
// and message boxes are shown through the hooks, which carry them to the GUI thread. Destroying the
// workers joins the running one; the owner does so before the hooks' targets go away.
class AccountWorkers
{
public:
    struct Hooks
    {
        // The login dialog with a preset user number (may be empty); false when it was closed.
        std::function<bool(const QString& preset, LoginChoice& choice)> loginDialog;
        // The registration (dialog and request); true when an account was registered and logged in.
        std::function<bool()> registrationDialog;
        // A successful login (called on the worker thread).
        std::function<void()> loggedIn;
        // The service operations; a successful login makes the account the current user.
        std::function<int(QString& message)> autoLogin;
        std::function<int(const LoginChoice& choice, QString& message)> login;
        std::function<int(const QString& device, QString& userNumber, QString& message)> equipmentQuery;
    };

    // The service operations of the hooks, on a new account object each time.
    static void useServiceOperations(Hooks& hooks);

    AccountWorkers(Hooks hooks, Prompter& prompter);
    ~AccountWorkers();
    AccountWorkers(const AccountWorkers&) = delete;
    AccountWorkers& operator=(const AccountWorkers&) = delete;

    // Each returns false (and starts nothing) while a worker runs.
    bool startAutoLogin();
    bool startLogin();
    bool startRegistration();
    bool startRecorderLogin(const QString& deviceNumber);

    bool isBusy() const { return m_busy.load(); }
    // Waits for the running worker (if any).
    void join();

private:
    bool start(std::function<void()> work);
    void autoLogin();
    void login(const QString& preset);
    void registration();
    void recorderLogin(const QString& deviceNumber);

    Hooks m_hooks;
    Prompter& m_prompter;
    std::atomic<bool> m_busy{false};
    std::jthread m_thread; // last: joined before the hooks it calls go
};
