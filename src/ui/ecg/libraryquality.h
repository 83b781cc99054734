#pragma once

#include "core/data/datafileinformation.h"
#include "core/quality/recordingquality.h"
#include "ui/ctrl/analysisresultfeed.h"

#include <QList>
#include <QObject>
#include <QString>

class BackgroundAnalysis;
class CRecordingLibraryPanel;

// The library's quality column: the verdict and usable share the local analysis stored for each listed
// recording, "analysing" while the background analysis works on one, the reason as tooltip when a file
// cannot be analysed; filled in as the analysis' results arrive. The library asks for no analysis of
// its own: it would displace the upload list's request, and the imports and that list already ask.
class LibraryQuality : public QObject
{
    Q_OBJECT
public:
    LibraryQuality(CRecordingLibraryPanel& panel, QObject* parent);

    // Null: the column shows what is stored, and nothing arrives.
    void setAnalysis(BackgroundAnalysis* analysis);
    // The panel was given these records of userNumber: fills their cells.
    void show(const QList<DataFileInformation>& records, const QString& userNumber);

private:
    void resultArrived(const RecordingKey& key, const RecordingQuality& quality);

    CRecordingLibraryPanel& m_panel;
    AnalysisResultFeed m_results;
    QString m_userNumber;
};
