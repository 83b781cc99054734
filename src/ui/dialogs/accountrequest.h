#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// One service request of an account dialog (register, save the details, change the password), run off
// the GUI thread so that the dialog keeps painting while the service answers. The result is handed to
// `done` on the GUI thread, through the receiver's event loop; a result whose receiver has gone is
// dropped. The owner (the dialog) keeps the request while it runs; destroying it joins the thread.
class AccountRequest
{
public:
    // An operation's result code (1 success) and the text it hands out for the user.
    struct Result
    {
        int code = 0;
        QString message;
    };
    using Operation = std::function<Result()>;
    using Done = std::function<void(const Result&)>;

    explicit AccountRequest(QObject* receiver);
    ~AccountRequest();
    AccountRequest(const AccountRequest&) = delete;
    AccountRequest& operator=(const AccountRequest&) = delete;

    // False (and nothing started) while a request runs or its result has not been handed over yet.
    bool start(Operation operation, Done done);
    bool isRunning() const { return m_running.load(); }

private:
    QObject* m_receiver;
    // Set by start() on the GUI thread, cleared there when the result has been handed over.
    std::atomic<bool> m_running{false};
    std::jthread m_thread; // last: joined before the members it uses go
};
