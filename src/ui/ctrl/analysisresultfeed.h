#pragma once

#include "core/quality/recordingquality.h"

#include <QObject>

class BackgroundAnalysis;

// Hands the background analysis' results to the thread of this object: the analysis calls its
// listeners on its own worker, and a list changes its rows on the GUI thread only.
class AnalysisResultFeed : public QObject
{
    Q_OBJECT
public:
    explicit AnalysisResultFeed(QObject* parent = nullptr);
    // Waits for a listener call in progress, so that nothing posts to a destroyed object.
    ~AnalysisResultFeed() override;

    // Null: no more results.
    void setAnalysis(BackgroundAnalysis* analysis);
    BackgroundAnalysis* analysis() const { return m_analysis; }

Q_SIGNALS:
    void resultArrived(const RecordingKey& key, const RecordingQuality& quality);

private:
    void stopListening();

    BackgroundAnalysis* m_analysis = nullptr;
    int m_listener = 0;
};
