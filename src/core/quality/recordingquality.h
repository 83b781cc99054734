#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "core/data/datafileinformation.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// A catalogued recording as the quality table knows it: the catalogue's own identity (file name,
// recorder number, owner) and where its local copy lies.
struct RecordingKey
{
    QString fileName;
    QString deviceNumber;
    QString userNumber;
    QString path;

    // The row of a catalogued record owned by userNumber.
    static RecordingKey of(const DataFileInformation& record, const QString& userNumber)
    {
        return {record.m_fileName, record.m_deviceNumber, userNumber, record.m_localPath};
    }

    // The same catalogue row; the path does not take part.
    bool sameRecording(const RecordingKey& other) const
    {
        return fileName == other.fileName && deviceNumber == other.deviceNumber && userNumber == other.userNumber;
    }
};

// What the person at the desk needs to know of a recording before it is sent: how much of it carries
// a usable signal, and a few figures. A recording the analysis could not read has no verdict and says
// why.
struct RecordingQuality
{
    std::optional<EcgQualityVerdict> verdict; // absent: the analysis gave no result (see error)
    qint32 usableSeconds = 0;
    qint32 durationSeconds = 0;
    qint32 beatCount = 0;
    std::optional<qint32> meanHeartRate; // beats per minute; absent without a measured RR interval
    EcgAnalysisError error;              // why there is no verdict
    qint64 analysedAt = 0;               // seconds since 1970

    // Whole percent of the recording with a usable signal, rounded down, so that a recording just short
    // of a threshold never shows the threshold's figure.
    int usablePercent() const;

    // The summary of a finished analysis, analysed at `now`.
    static RecordingQuality fromAnalysis(const EcgAnalysisResult& result, qint64 now);
};
