#pragma once

#include <QtGlobal>

#include <vector>

class WaveView;

// Where samples and millivolts of the ECG view lie on screen, for what is drawn over the traces (beat
// marks, the caliper) and for turning a pointer position back into a sample and a voltage. Every scale
// the overlays use is looked up here, from the view's current layout, so that they follow the view's
// zoom, speed, gain and lead choice without knowing how those are set.
struct TraceGeometry
{
    struct Row
    {
        int lead = 0;        // EcgLeads index
        double top = 0;      // screen y of the row's top
        double baseline = 0; // screen y of 0 mV
    };

    int width = 0;
    int height = 0;
    qint64 position = 0; // the sample at the left edge
    int samplesPerScreen = 0;
    qint32 samplingRate = 0;
    double pixelsPerSample = 0;
    double pixelsPerMillivolt = 0;
    double millivoltsPerStep = 0;
    double rowHeight = 0;
    std::vector<Row> rows; // the displayed leads, top to bottom

    // Empty (no rows, zero scales) without data.
    static TraceGeometry of(const WaveView& view);

    bool valid() const { return samplingRate > 0 && pixelsPerSample > 0 && pixelsPerMillivolt > 0; }
    double xOf(qint64 sample) const { return static_cast<double>(sample - position) * pixelsPerSample; }
    // The sample nearest to screen x.
    qint64 sampleAt(double x) const;
    // The row under screen y, the nearest one above or below the stack; null without rows.
    const Row* rowAt(double y) const;
    const Row* rowOf(int lead) const;
    double yOf(const Row& row, double millivolts) const { return row.baseline - millivolts * pixelsPerMillivolt; }
    double millivoltsAt(const Row& row, double y) const { return (row.baseline - y) / pixelsPerMillivolt; }
};
