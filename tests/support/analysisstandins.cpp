/*
 * Builds fixtures for tests of analysis summaries: recordings written into a folder, quality
 * summaries with a chosen verdict or error, and an analysis function that blocks until released.
 * HeldAnalysis's function and release share a mutex, a flag and a condition variable, so calls
 * made before release wait; a stop request ends the wait early and gives an incomplete result.
 */
#include "support/analysisstandins.h"

#include "support/recordingfiles.h"

#include <QDir>

DataFileInformation recordingIn(const QString& folder, int index)
{
    DataFileInformation r;
    // The index fills four zero-padded digits of the name (7 becomes 0007), so distinct indexes
    // give distinct files.
    r.m_fileName = QStringLiteral("2024050100%1_01.rcd").arg(index, 4, 10, QLatin1Char('0'));
    r.m_deviceNumber = QStringLiteral("MVR1200A0001");
    r.m_localPath = QDir(folder).filePath(r.m_fileName);
    RecordingFiles::write(r.m_localPath, RecordingFiles::recording(3000, index));
    return r;
}

RecordingQuality judged(EcgQualityVerdict verdict, int usablePercent)
{
    RecordingQuality quality;
    quality.verdict = verdict;
    // A share of the 3600-second hour: 50 gives 1800 usable seconds.
    quality.usableSeconds = usablePercent * 36;
    quality.durationSeconds = 3600;
    return quality;
}

RecordingQuality unusable(EcgAnalysisError::Kind kind, const QString& path)
{
    RecordingQuality quality;
    quality.error = {kind, path, QString()};
    return quality;
}

BackgroundAnalysis::Analyse HeldAnalysis::function()
{
    return [this](const QString&, std::stop_token stop) {
        std::unique_lock lock(m_mutex);
        // Returns once release has set m_free or the stop token fires; the predicate guards
        // against spurious wakeups.
        m_released.wait(lock, stop, [this] { return m_free; });
        EcgAnalysisResult result;
        result.complete = !stop.stop_requested();
        result.quality.usableSeconds = 38;
        result.quality.durationSeconds = 100;
        result.quality.verdict = EcgQualityVerdict::Poor;
        return result;
    };
}

void HeldAnalysis::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_free = true;
    }
    m_released.notify_all();
}
