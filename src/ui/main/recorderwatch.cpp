#include "ui/main/recorderwatch.h"

#include "core/recorder/recorderidentity.h"
#include "core/recorder/recorderstate.h"
#include "platform/recordervolumes.h"

RecorderWatch::RecorderWatch(RecorderVolumeWatcher& volumes, ArrivalCheck arrivalCheck, QObject* parent)
    : QObject(parent)
    , m_volumes(volumes)
    , m_arrivalCheck(std::move(arrivalCheck))
{
    connect(&m_volumes, &RecorderVolumeWatcher::volumeArrived, this, &RecorderWatch::volumeArrived);
    connect(&m_volumes, &RecorderVolumeWatcher::volumeRemoved, this, &RecorderWatch::volumeRemoved);
}

namespace {

bool isRecorder(const QString& root)
{
    QString number;
    QString second;
    QString message;
    return RecorderIdentity::IdentifyRecorder(root, number, second, message);
}

} // namespace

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
        m_arrivalCheck();
}

bool RecorderWatch::driveScan(QString& number, QString& second)
{
    const QString root = RecorderIdentity::FindRecorder(m_volumes.mountedVolumes(), number, second);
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
    m_arrivalCheck();
}

void RecorderWatch::volumeRemoved(const QString& root)
{
    RecorderState& state = RecorderState::instance();
    if (!root.isEmpty() && state.root() == root)
        state.setRoot(QString());
}
