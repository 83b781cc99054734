#include "ui/main/outsiderecordings.h"

#include <utility>

namespace {
// How often a waiting recording looks whether the login has ended.
constexpr int PollMs = 100;
} // namespace

OutsideRecordings::OutsideRecordings(std::function<bool()> loginUnderWay, std::function<void(const QString&)> show,
                                     QObject* parent)
    : QObject(parent)
    , m_loginUnderWay(std::move(loginUnderWay))
    , m_show(std::move(show))
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &OutsideRecordings::tryShow);
}

void OutsideRecordings::hand(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    m_pending = path;
    tryShow();
}

void OutsideRecordings::tryShow()
{
    if (m_loginUnderWay()) {
        m_poll.start();
        return;
    }
    m_poll.stop();
    // Through the event loop: the end of a login (posted before its worker went idle) comes first.
    QMetaObject::invokeMethod(this, &OutsideRecordings::showPending, Qt::QueuedConnection);
}

void OutsideRecordings::showPending()
{
    if (!m_pending.isEmpty()) {
        m_show(std::exchange(m_pending, QString()));
    }
}
