#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class InflatingReply;

// A second thread for a download, kept for the whole download: it finishes the inflation of one handed-off
// reply at a time while the download's own thread receives and inflates the next.
class InflationThread
{
public:
    InflationThread();
    ~InflationThread();
    InflationThread(const InflationThread&) = delete;
    InflationThread& operator=(const InflationThread&) = delete;

    // Starts finishing `reply`, which stays untouched by the caller until wait() returns. Only when the
    // previous one was waited for.
    void start(InflatingReply& reply);
    // What the reply's finish() returned.
    int wait();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    InflatingReply* m_reply = nullptr;
    bool m_done = false;
    int m_result = 0;
    bool m_stopping = false;
    std::thread m_thread; // last: started once the fields exist, joined before they go
};
