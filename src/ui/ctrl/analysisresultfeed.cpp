/*
 * Bridges listener calls from the background analysis to the resultArrived signal. setAnalysis
 * registers one listener and keeps its id; stopListening removes it before each change and on
 * destruction.
 */
#include "ui/ctrl/analysisresultfeed.h"

#include "core/quality/backgroundanalysis.h"

AnalysisResultFeed::AnalysisResultFeed(QObject* parent)
    : QObject(parent)
{
}

AnalysisResultFeed::~AnalysisResultFeed()
{
    stopListening();
}

void AnalysisResultFeed::stopListening()
{
    if (m_analysis && m_listener != 0)
        m_analysis->removeListener(m_listener);
    m_listener = 0;
}

void AnalysisResultFeed::setAnalysis(BackgroundAnalysis* analysis)
{
    stopListening();
    m_analysis = analysis;
    if (!m_analysis)
        return;
    m_listener = m_analysis->addListener([this](const RecordingKey& key, const RecordingQuality& quality) {
        // Queued on this object, so the signal is emitted on its thread with the captured copies
        // of key and quality.
        QMetaObject::invokeMethod(
            this, [this, key, quality] { Q_EMIT resultArrived(key, quality); }, Qt::QueuedConnection);
    });
}
