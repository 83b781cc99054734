/*
 * Computes one WaveLayout from the client size, the grid pitch, the row size, the lead count and
 * the recording's scales. It also formats the time at the left edge for the status text. compute
 * leaves shown empty.
 */
#include "wavelayout.h"

#include "core/common/durationtext.h"

#include <algorithm>

WaveLayout WaveLayout::compute(QSize client, int pitch, int rowSquares, int leadCount, qint32 samplingRate,
                               double gainFactor, double timeFactor, double gainRatio)
{
    WaveLayout layout;
    layout.width = client.width();
    layout.height = client.height();
    layout.pitch = pitch;
    layout.rowSquares = rowSquares;
    const int row = rowSquares * pitch;
    // There are 12 leads at 120-px rows: 1440 beats a client 800 high, and two spare rows bring it
    // to 1680.
    layout.imageHeight = std::max(leadCount * row, layout.height) + 2 * row;
    if (samplingRate > 0) {
        // A large square is 0.2 s. At 500 Hz, a pitch of 20 and a width of 1000, that is 5000
        // samples at 0.2 px each, 10 s across.
        layout.samplesPerScreen = static_cast<int>(samplingRate * 0.2 / pitch * layout.width / timeFactor);
        layout.pixelsPerSample = static_cast<float>(pitch * 5.0 / samplingRate * timeFactor);
    }
    // One sample step is 3300 / 4095 / 500 mV (12-bit converter over 3.3 V, gain 500) times the gain.
    layout.pixelsPerUnit = static_cast<float>(2 * pitch * 3300.0 / 4095.0 / 500.0 * gainFactor * gainRatio);
    return layout;
}

QString elapsedText(qint64 position, qint32 samplingRate, const QString& zoomLabel, const QString& dayWord)
{
    // Integer division drops the part-second; without a rate the time reads as 0.
    const qint64 seconds = samplingRate > 0 ? position / samplingRate : 0;
    return QStringLiteral("%1  %2").arg(DurationText::withDays(seconds, dayWord), zoomLabel);
}
