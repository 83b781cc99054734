#pragma once

#include "core/data/datafileinformation.h"
#include "core/quality/recordingquality.h"
#include "ui/ctrl/analysisresultfeed.h"
#include "ui/ctrl/listrows.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class BackgroundAnalysis;
class CListUpLoadDataCtrl;

// The upload list's quality column: the verdict and usable share the local analysis found for each
// shown recording, "analysing" while the background analysis works on one, the reason as tooltip when
// a file cannot be analysed. Recordings shown without a summary (imported before there was an
// analysis, or changed since) are handed to the background analysis, newest first; its results arrive
// on the GUI thread and update their rows. It also words the warning of the upload information
// dialog for a recording with a poor signal.
class UploadQualityColumn : public QObject
{
    Q_OBJECT
public:
    UploadQualityColumn(CListUpLoadDataCtrl& list, QObject* parent);

    // Null: recordings without a summary stay without one.
    void setAnalysis(BackgroundAnalysis* analysis);

    // A page of the list was loaded: its records (in list order, newest first), the summaries the
    // query found for them (row for row; absent: none or stale) and the user they belong to.
    void showPage(const QList<DataFileInformation>& records, const QList<std::optional<RecordingQuality>>& stored,
                  const QString& userNumber);
    void clear();

    const QList<UploadQualityCell>& cells() const { return m_cells; }
    // The known summary of a shown record.
    std::optional<RecordingQuality> qualityOf(const DataFileInformation& record) const;
    // The upload information dialog's warning before `records` are uploaded: empty unless one of them
    // has a poor signal. Not yet analysed is no reason to warn.
    QString uploadWarning(const QList<DataFileInformation>& records) const;

private:
    void resultArrived(const RecordingKey& key, const RecordingQuality& quality);

    CListUpLoadDataCtrl& m_list;
    AnalysisResultFeed m_results;
    QString m_userNumber;
    QList<RecordingKey> m_keys;
    QList<std::optional<RecordingQuality>> m_known;
    QList<UploadQualityCell> m_cells;
};
