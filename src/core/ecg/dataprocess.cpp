#include "dataprocess.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

CDataProcess::CDataProcess(const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_fileName(QFileInfo(QDir::fromNativeSeparators(path)).fileName())
{
    m_worker.reset(QThread::create([this] { DataProc(); }));
    m_worker->start();
}

CDataProcess::~CDataProcess()
{
    m_cancel = true;
    m_worker->wait();
}

int CDataProcess::DataProc()
{
    m_result = EcgLoader::load(m_path, &m_cancel);
    const int ready = m_result.recording ? 1 : 0;
    // Queued to this object's thread: dropped if the object is destroyed first.
    QMetaObject::invokeMethod(this, &CDataProcess::finish, Qt::QueuedConnection);
    return ready;
}

void CDataProcess::finish()
{
    m_worker->wait();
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
