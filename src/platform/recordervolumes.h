#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

// Watches the mounted volumes that could be a recorder and reports each one's root folder when it is
// mounted and when it goes away. A volume could be a recorder when it sits on a removable device (the
// kernel's removable flag or a USB bus), or when its root holds the recorder's identity file, the name
// of which the caller gives; system, memory, network and user-space volumes without that file are
// left out. Whether the identity file is a valid one is the caller's business (it reads the file).
// Lives on the thread that created it (the GUI thread); signals are emitted there.
class RecorderVolumeWatcher : public QObject
{
    Q_OBJECT

public:
    // `identityFile`: the file in a volume's root that marks it as a possible recorder.
    explicit RecorderVolumeWatcher(const QString& identityFile, QObject* parent = nullptr);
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
    // Whether the block device node (as the mount table names it, "/dev/sdb1") is removable or on a
    // USB bus, as the device tree under `sysRoot` ("/sys") tells.
    static bool isRemovableDevice(const QString& device, const QString& sysRoot);

Q_SIGNALS:
    void volumeArrived(const QString& root);
    void volumeRemoved(const QString& root);

private:
    void mountTableChanged();
    QStringList mountedRoots() const;

    QString m_identityFile;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QStringList m_known;
    QStringList m_simulated;
};
