#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Runs a piece of work on the GUI thread for a worker thread and makes the worker wait for it (a
// dialog, a message box). Unlike a blocking queued call it can be closed: once the window that owns
// the gate is going away, waiting workers are released and later calls return at once, so the GUI
// thread may join its workers without waiting for a thread that waits for it. Create it on the GUI
// thread.
//
// The work is handed over in a queue under the gate's own mutex, and the event posted to the GUI
// thread carries nothing: every hand-over between the threads is then ordered by a lock that thread
// checkers see, not by Qt's event queue, whose locking they cannot see.
class GuiGate : public QObject
{
    Q_OBJECT
public:
    explicit GuiGate(QObject* parent = nullptr);
    ~GuiGate() override;

    // Runs work on the GUI thread (directly when called there) and waits until it has run. False when
    // the gate is closed and the work did not run.
    bool run(const std::function<void()>& work);

    // Releases every waiting worker and refuses later work (GUI thread).
    void close();
    bool isClosed() const;

private:
    struct Call;

    // Runs the oldest call handed over (GUI thread; one posted event per call).
    Q_INVOKABLE void runNext();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Call>> m_calls;
    bool m_closed = false;
};
