#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;

// How a second start of the program hands its work (a recording to open) to the copy already running
// for the same program directory, instead of being refused. Only processes of the same user are heard.
// One message per connection, a text of at most MaxMessageBytes in UTF-8; the first copy acknowledges
// it once it has the whole text.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxMessageBytes = 8192;

    // name as the single-instance lock's; the channel is the program directory's.
    InstanceChannel(const QString& programDir, const QString& name, QObject* parent = nullptr);
    ~InstanceChannel() override;
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // The running copy: starts to hear messages (on this object's thread, by its event loop); false
    // when the channel cannot be opened (another listener, or none possible).
    bool listen();
    // A second copy: hands the text to the running one; false when none acknowledged it in time.
    bool send(const QString& message, int timeoutMs = 5000) const;

Q_SIGNALS:
    void received(const QString& message);

private:
    struct Incoming
    {
        QSocketNotifier* notifier = nullptr;
        QByteArray bytes;
    };

    void accept();
    void readFrom(int fd);
    void drop(int fd);

    QByteArray m_address; // abstract socket name: not a file, so nothing is left behind by a crash
    int m_listener = -1;
    QSocketNotifier* m_accepting = nullptr;
    QHash<int, Incoming> m_incoming;
};
