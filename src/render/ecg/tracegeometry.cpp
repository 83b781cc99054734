/*
 * Snapshots the view's layout, position and recording scales into a TraceGeometry. Overlay and
 * pointer code then asks it questions: sampleAt maps x to a sample, rowAt and rowOf find a lead
 * row, and the struct's inline helpers turn samples and millivolts into screen coordinates.
 * Without data only the size and position are filled, so valid() stays false.
 */
#include "tracegeometry.h"

#include "core/ecg/ecgsamples.h"
#include "ecgstyle.h"
#include "waveview.h"

#include <cmath>

TraceGeometry TraceGeometry::of(const WaveView& view)
{
    TraceGeometry geometry;
    const WaveLayout& layout = view.layout();
    geometry.width = layout.width;
    geometry.height = layout.height;
    geometry.position = view.position();
    if (view.data() == nullptr) {
        return geometry;
    }
    const EcgRecordingInfo& info = view.data()->info();
    geometry.samplesPerScreen = layout.samplesPerScreen;
    geometry.samplingRate = info.samplingRate;
    geometry.pixelsPerSample = layout.pixelsPerSample;
    geometry.millivoltsPerStep = info.millivoltsPerStep();
    // A step of 0 leaves the scale at 0 instead of dividing by it. A pixelsPerUnit of 2 with a
    // step of 0.005 mV gives 400 px/mV.
    geometry.pixelsPerMillivolt =
        geometry.millivoltsPerStep > 0 ? layout.pixelsPerUnit / geometry.millivoltsPerStep : 0;
    geometry.rowHeight = layout.rowHeight();
    // Lead rows as the traces are drawn: only the leads chosen, each its row's baseline below its top.
    const std::vector<int> leads = view.leadRows();
    for (std::size_t row = 0; row < leads.size(); ++row) {
        const double baseline = view.baselineY(static_cast<int>(row));
        // The baseline sits baselineFraction of a row height below the row's top, as the traces
        // are drawn.
        const double top = baseline - geometry.rowHeight * EcgStyle::baselineFraction(leads[row]);
        geometry.rows.push_back({leads[row], top, baseline});
    }
    return geometry;
}

qint64 TraceGeometry::sampleAt(double x) const
{
    // Rounds to the nearest sample: at 0.5 px per sample, x 10.6 is 21.2 samples, giving position
    // + 21.
    return pixelsPerSample > 0 ? position + std::llround(x / pixelsPerSample) : position;
}

const TraceGeometry::Row* TraceGeometry::rowAt(double y) const
{
    if (rows.empty()) {
        return nullptr;
    }
    for (const Row& row : rows) {
        // Rows run top to bottom, so y above the first row gives the first row and y below the
        // last falls through to the last.
        if (y < row.top + rowHeight) {
            return &row;
        }
    }
    return &rows.back();
}

const TraceGeometry::Row* TraceGeometry::rowOf(int lead) const
{
    for (const Row& row : rows) {
        if (row.lead == lead) {
            return &row;
        }
    }
    return nullptr;
}
