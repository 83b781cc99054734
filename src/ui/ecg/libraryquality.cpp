/*
 * Fills the library panel's quality cells. show sets each listed record's cell from its stored
 * quality, or to Pending while the background analysis has that recording queued, or else leaves a
 * default cell. resultArrived later replaces cells as the feed reports results, keeping only
 * results for the user number from the last show call.
 */
#include "libraryquality.h"

#include "core/quality/backgroundanalysis.h"
#include "recordinglibrarypanel.h"
#include "ui/ctrl/qualitycell.h"

LibraryQuality::LibraryQuality(CRecordingLibraryPanel& panel, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
{
    connect(&m_results, &AnalysisResultFeed::resultArrived, this, &LibraryQuality::resultArrived);
}

void LibraryQuality::setAnalysis(BackgroundAnalysis* analysis)
{
    m_results.setAnalysis(analysis);
}

void LibraryQuality::show(const QList<DataFileInformation>& records, const QString& userNumber)
{
    m_userNumber = userNumber;
    const BackgroundAnalysis* analysis = m_results.analysis();
    for (const DataFileInformation& record : records) {
        UploadQualityCell cell;
        // A stored result takes precedence over a pending analysis of the same recording.
        if (const std::optional<RecordingQuality> stored = QualityCell::stored(record, userNumber)) {
            cell = QualityCell::of(*stored);
        } else if (analysis && analysis->isPending(RecordingKey::of(record, userNumber))) {
            // Without an analysis, an unstored record keeps the default cell.
            cell.state = UploadQualityCell::State::Pending;
        }
        m_panel.setQuality(record.m_localPath, cell);
    }
}

void LibraryQuality::resultArrived(const RecordingKey& key, const RecordingQuality& quality)
{
    // The path names the row: a result for the same recording's older copy elsewhere is not its own.
    if (key.userNumber == m_userNumber) {
        m_panel.setQuality(key.path, QualityCell::of(quality));
    }
}
