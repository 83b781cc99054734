#include "ui/main/recorderwatch.h"

#include "core/data/currentuser.h"
#include "core/recorder/recorderidentity.h"
#include "core/recorder/recorderstate.h"
#include "platform/recordervolumes.h"

RecorderWatch::RecorderWatch(RecorderVolumeWatcher& volumes, ArrivalCheck arrivalCheck, IdentityWarning identityWarning,
                             LoggedInUser loggedInUser, QObject* parent)
    : QObject(parent)
    , m_volumes(volumes)
    , m_arrivalCheck(std::move(arrivalCheck))
    , m_identityWarning(std::move(identityWarning))
    , m_loggedInUser(loggedInUser ? std::move(loggedInUser) : LoggedInUser(&CurrentUser::userNumber))
{
    connect(&m_volumes, &RecorderVolumeWatcher::volumeArrived, this, &RecorderWatch::volumeArrived);
    connect(&m_volumes, &RecorderVolumeWatcher::volumeRemoved, this, &RecorderWatch::volumeRemoved);
}

bool RecorderWatch::isRecorder(const QString& root) const
{
    QString number;
    QString second;
    QString message;
    const bool accepted = RecorderIdentity::IdentifyRecorder(root, number, second, message);
    warn(message);
    return accepted;
}

void RecorderWatch::warn(const QString& message) const
{
    if (!message.isEmpty() && m_identityWarning)
        m_identityWarning(message);
}

void RecorderWatch::readRecorder()
{
    RecorderState& state = RecorderState::instance();
    // A stored root that no longer identifies (its identity file was replaced, or it is stale) is
    // forgotten, and the scan looks again.
    if (!state.root().isEmpty() && !isRecorder(state.root()))
        state.setRoot(QString());
    QString number;
    QString second;
    if (!state.root().isEmpty() || driveScan(number, second))
        checkArrival();
}

void RecorderWatch::checkArrival()
{
    // Without a user the check asks who the recorder belongs to, which a later read may ask again; with
    // one it questions or warns about the recordings, once for this recorder.
    const QString user = m_loggedInUser();
    if (!user.isEmpty() && !RecorderState::instance().claimArrivalCheck(user))
        return;
    m_arrivalCheck();
}

bool RecorderWatch::driveScan(QString& number, QString& second)
{
    QStringList failures;
    const QString root = RecorderIdentity::FindRecorder(m_volumes.mountedVolumes(), number, second, &failures);
    for (const QString& failure : std::as_const(failures))
        warn(failure);
    if (root.isEmpty())
        return false;
    RecorderState::instance().setRoot(root);
    RecorderState::instance().setNumber(number);
    return true;
}

void RecorderWatch::volumeArrived(const QString& root)
{
    RecorderState& state = RecorderState::instance();
    if (!state.root().isEmpty() || !isRecorder(root))
        return;
    state.setRoot(root);
    checkArrival();
}

void RecorderWatch::volumeRemoved(const QString& root)
{
    RecorderState& state = RecorderState::instance();
    if (!root.isEmpty() && state.root() == root)
        state.setRoot(QString());
}
