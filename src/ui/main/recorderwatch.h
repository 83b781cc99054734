#pragma once

#include <QObject>
#include <QString>

#include <functional>

class RecorderVolumeWatcher;

// The main window's watch over the recorder's volume. The recorder state keeps one root folder: a
// volume that arrives while none is known becomes it when it identifies as an accepted recorder and
// is handed to the arrival check; any other volume is forgotten at once, so that a recorder plugged in
// later is still noticed. Volumes coming and going leave a known root alone; removing the known volume
// forgets it. The drive scan looks for a recorder among all mounted volumes. A volume whose identity file
// is there but cannot be read or has the wrong size is reported with the reader's failure text, as
// the user must learn why the recorder is not taken. The arrival check of a recorder runs once for each
// logged-in user (the recorder state keeps the marks, so a rebuilt window does not check again); a
// recorder that goes and comes back is a new arrival. GUI thread only.
class RecorderWatch : public QObject
{
    Q_OBJECT
public:
    using ArrivalCheck = std::function<void()>;
    using IdentityWarning = std::function<void(const QString& message)>;
    // The logged-in user's number; empty when nobody is logged in.
    using LoggedInUser = std::function<QString()>;

    // Without `loggedInUser`, the process's current user.
    RecorderWatch(RecorderVolumeWatcher& volumes, ArrivalCheck arrivalCheck, IdentityWarning identityWarning = {},
                  LoggedInUser loggedInUser = {}, QObject* parent = nullptr);

    // Reads the recorder: the arrival check when a root is known or the drive scan finds one, unless
    // it has run for this recorder and the logged-in user.
    void readRecorder();

    // The first mounted volume holding an accepted recorder becomes the recorder root (true); its
    // number and second identification text are handed out.
    bool driveScan(QString& number, QString& second);

    void volumeArrived(const QString& root);
    void volumeRemoved(const QString& root);

private:
    bool isRecorder(const QString& root) const;
    void checkArrival();
    void warn(const QString& message) const;

    RecorderVolumeWatcher& m_volumes;
    ArrivalCheck m_arrivalCheck;
    IdentityWarning m_identityWarning;
    LoggedInUser m_loggedInUser;
};
