#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

// Watches the mounted volumes that could be a recorder and reports each one's root folder when it is
// mounted and when it goes away. A recorder is a volume whose root holds the recorder's identity file;
// deciding that is the caller's business (it reads the file), this class only hands over root paths.
// Lives on the thread that created it (the GUI thread); signals are emitted there.
class RecorderVolumeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit RecorderVolumeWatcher(QObject* parent = nullptr);
    ~RecorderVolumeWatcher() override;

    // Root folders of the mounted volumes that may hold a recorder, in mount order, followed by the
    // simulated ones. Pseudo file systems (proc, sysfs, cgroups ...) and the system root are left out.
    QStringList mountedVolumes() const;

    // Starts watching the mount table; false when the operating system offers no way to watch it (the
    // caller can still list volumes on request).
    bool start();

    // Test seam: presents `root` as a volume that was just plugged in (arrival signal) or removed.
    void addSimulatedVolume(const QString& root);
    void removeSimulatedVolume(const QString& root);

    // Whether a mount-table line's file system type can hold a recorder's files.
    static bool isCandidateFileSystem(const QString& type, const QString& root);

Q_SIGNALS:
    void volumeArrived(const QString& root);
    void volumeRemoved(const QString& root);

private:
    void mountTableChanged();
    QStringList mountedRoots() const;

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QStringList m_known;
    QStringList m_simulated;
};
