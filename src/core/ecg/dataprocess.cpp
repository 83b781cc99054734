#include "dataprocess.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

CDataProcess::CDataProcess(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_fileName(QFileInfo(QDir::fromNativeSeparators(path)).fileName())
{
    m_worker = std::jthread([this](std::stop_token stop) { DataProc(std::move(stop)); });
}

CDataProcess::~CDataProcess() = default;

int CDataProcess::DataProc(std::stop_token stop)
{
    // The loader polls a flag; a stop request raises it.
    std::atomic_bool cancel{false};
    const std::stop_callback raiseCancel(stop, [&cancel] { cancel = true; });
    m_result = EcgLoader::load(m_path, &cancel);
    const int ready = m_result.recording ? 1 : 0;
    // Queued to this object's thread: dropped if the object is destroyed first.
    QMetaObject::invokeMethod(this, &CDataProcess::finish, Qt::QueuedConnection);
    return ready;
}

void CDataProcess::finish()
{
    m_worker.join();
    m_recording = std::move(m_result.recording);
    if (m_recording) {
        Q_EMIT dataReady(1);
        return;
    }
    m_errorText = m_result.error;
    if (m_result.outOfMemory) {
        Q_EMIT loadFailed(m_errorText);
    }
}
