#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

// Runs a piece of work on the GUI thread for a worker thread and makes the worker wait for it (a
// dialog, a message box). Unlike a blocking queued call it can be closed: once the window that owns
// the gate is going away, waiting workers are released and later calls return at once, so the GUI
// thread may join its workers without waiting for a thread that waits for it. Create it on the GUI
// thread.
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

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
};
