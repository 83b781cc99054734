#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <thread>

// The list query of one page: at most one at a time, run on a thread of its own so that the window
// keeps answering while the service is asked; its result comes back as a queued call on the thread of
// the page that owns the runner (the GUI thread, which alone calls the runner). The owner joins the
// thread: a runner destroyed during a query ends the service requests in flight (the window is going
// away) and waits for the thread.
class ListQueryThread
{
public:
    using Query = std::function<int()>;
    using Done = std::function<void(int result)>;

    // context: the page; results are delivered on its thread, and not at all once it is gone.
    explicit ListQueryThread(QObject* context);
    ~ListQueryThread();
    ListQueryThread(const ListQueryThread&) = delete;
    ListQueryThread& operator=(const ListQueryThread&) = delete;

    // Runs query on a new thread, then done(query's result) on the context's thread. False, and
    // nothing runs, while a query whose result is wanted has not delivered it. A query started while a
    // discarded one still runs waits for that one to end.
    bool start(Query query, Done done);
    // True from start() until done has been called.
    bool isRunning() const { return m_wanted; }
    // The running or waiting query's result is not wanted any more (the page was reset): done is not
    // called for it, and the next start() is accepted at once.
    void discard();

private:
    struct Job
    {
        Query query;
        Done done;
    };

    void launch(Job job);
    void finished(const Done& done, int result);

    QPointer<QObject> m_context;
    std::jthread m_thread;
    bool m_threadBusy = false;
    bool m_wanted = false;
    bool m_runningDiscarded = false;
    std::optional<Job> m_waiting;
};
