#include "ui/pages/transferqueuebridge.h"

#include "core/common/appsettings.h"
#include "core/transfer/transferreason.h"
#include "ui/kui/uiresources.h"
#include "ui/main/guigate.h"

#include <QPointer>

namespace {

constexpr int kWaitingUpload = 4740;
constexpr int kWaitingDownload = 4741;
constexpr int kQueueWaiting = 4742;
constexpr int kMovingNow = 4746;

QString filled(int id, const QString& value)
{
    QString text = UiResources::instance().text(id);
    return text.replace(QLatin1String("%s"), value);
}

} // namespace

TransferQueueBridge::TransferQueueBridge(TransferDirection direction, QObject* parent)
    : QObject(parent)
    , m_direction(direction)
    , m_gate(new GuiGate(this))
{
}

TransferQueueBridge::~TransferQueueBridge()
{
    // The transfer thread may be waiting for this thread: it is let go before the queues join it.
    m_gate->close();
    m_queue.reset();
    m_stopped.clear();
}

void TransferQueueBridge::open(const QString& userNumber)
{
    close();
    m_queue = std::make_unique<TransferQueue>(m_direction, userNumber, AppSettings::instance().dataRoot(),
                                              static_cast<TransferQueue::Observer&>(*this), m_clock);
    m_queue->start();
    Q_EMIT rowsChanged();
}

void TransferQueueBridge::close()
{
    if (m_queue) {
        m_queue->stop();
        m_stopped.push_back(std::move(m_queue));
    }
    // A stopped queue whose transfer has ended is joined at once; the others at the next close or with
    // the bridge.
    std::erase_if(m_stopped, [](const std::unique_ptr<TransferQueue>& queue) { return !queue->isMoving(); });
    Q_EMIT rowsChanged();
}

void TransferQueueBridge::shutDown()
{
    m_gate->close();
    // The window may be going away with its pages: nobody is told any more.
    blockSignals(true);
    close();
}

bool TransferQueueBridge::isMoving() const
{
    return (m_queue && m_queue->isMoving())
           || std::any_of(m_stopped.begin(), m_stopped.end(), [](const auto& queue) { return queue->isMoving(); });
}

int TransferQueueBridge::pendingCount() const
{
    return m_queue ? m_queue->pendingCount() : 0;
}

QList<TransferQueue::Row> TransferQueueBridge::rows() const
{
    return m_queue ? m_queue->rows() : QList<TransferQueue::Row>();
}

std::optional<TransferQueue::Row> TransferQueueBridge::find(const QList<TransferQueue::Row>& rows,
                                                            const DataFileInformation& record)
{
    for (const TransferQueue::Row& row : rows) {
        if (row.entry.record.m_fileName == record.m_fileName
            && row.entry.record.m_deviceNumber == record.m_deviceNumber) {
            return row;
        }
    }
    return std::nullopt;
}

bool TransferQueueBridge::add(const DataFileInformation& record, const SubjectInfo& subject)
{
    return m_queue && m_queue->add(record, subject);
}

void TransferQueueBridge::remove(const DataFileInformation& record)
{
    if (m_queue) {
        m_queue->remove(record);
    }
}

void TransferQueueBridge::removeAll()
{
    if (m_queue) {
        m_queue->removeAll();
    }
}

void TransferQueueBridge::transferEvent(int code, int percent)
{
    m_gate->run([this, code, percent] { Q_EMIT eventArrived(code, percent); });
}

void TransferQueueBridge::queueChanged()
{
    QPointer<TransferQueueBridge> bridge(this);
    QMetaObject::invokeMethod(
        this,
        [bridge] {
            if (bridge)
                Q_EMIT bridge->rowsChanged();
        },
        Qt::QueuedConnection);
}

void TransferQueueBridge::entryEnded(const QueuedTransfer& entry, Ending ending, const QString& reason,
                                     qint64 retryInMs)
{
    QPointer<TransferQueueBridge> bridge(this);
    const QString fileName = entry.record.m_fileName;
    QMetaObject::invokeMethod(
        this,
        [bridge, fileName, ending, reason, retryInMs] {
            if (bridge)
                Q_EMIT bridge->tryEnded(fileName, static_cast<int>(ending), reason, retryInMs);
        },
        Qt::QueuedConnection);
}

QString TransferQueueBridge::noteOf(const TransferQueue::Row& row) const
{
    switch (row.state) {
    case TransferQueue::State::Waiting:
        return UiResources::instance().text(m_direction == TransferDirection::Upload ? kWaitingUpload
                                                                                       : kWaitingDownload);
    case TransferQueue::State::Running:
        return QString();
    case TransferQueue::State::Retrying:
        // The reason is long; the page's status line and the footer carry it.
        return retryText(row.retryAtMs - m_clock.nowMs());
    case TransferQueue::State::Refused:
        return row.reason;
    }
    return QString();
}

QString TransferQueueBridge::summary() const
{
    int pending = 0;
    QString moving;
    for (const TransferQueue::Row& row : rows()) {
        if (row.state == TransferQueue::State::Refused)
            continue;
        ++pending;
        if (row.state == TransferQueue::State::Running)
            moving = QStringLiteral("%1 %2 %").arg(row.entry.record.m_fileName).arg(row.percent);
    }
    if (pending == 0)
        return QString();
    QString text = filled(kQueueWaiting, QString::number(moving.isEmpty() ? pending : pending - 1));
    if (!moving.isEmpty())
        text += QStringLiteral("  ") + filled(kMovingNow, moving);
    return text;
}
