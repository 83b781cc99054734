#include "dataprocess.h"

#include "baselinefilter.h"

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
    m_opened = EcgSampleSource::open(m_path);
    if (m_opened.source && !stop.stop_requested()) {
        m_opened.source->prepare(0, FirstScreenSamples);
        m_opened.source->startPrefetch();
    }
    const int ready = m_opened.source ? 1 : 0;
    // Queued to this object's thread: dropped if the object is destroyed first.
    QMetaObject::invokeMethod(this, &CDataProcess::finish, Qt::QueuedConnection);
    return ready;
}

void CDataProcess::finish()
{
    m_worker.join();
    m_recording = std::move(m_opened.source);
    if (m_recording) {
        Q_EMIT dataReady(1);
        return;
    }
    m_errorText = m_opened.error;
    m_failure = m_opened.failure;
    Q_EMIT openFailed();
}

qint64 CDataProcess::displayLag() const
{
    // The source is opened with the baseline filter, which delays every lead by its half window.
    return m_recording ? BaselineFilter::halfWindowFor(m_recording->info().samplingRate) : 0;
}
