#include "tracegeometry.h"

#include "core/ecg/ecgleads.h"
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
    geometry.pixelsPerMillivolt =
        geometry.millivoltsPerStep > 0 ? layout.pixelsPerUnit / geometry.millivoltsPerStep : 0;
    geometry.rowHeight = layout.rowHeight();
    // Lead rows as the traces are drawn: the d-th displayed lead (from 1) has its top d rows down the
    // waveform image, which is shown scrolled up by the vertical offset.
    int row = 0;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (!info.displays(lead)) {
            continue;
        }
        ++row;
        const double top = geometry.rowHeight * row - view.verticalOffset();
        geometry.rows.push_back({lead, top, top + geometry.rowHeight * EcgStyle::baselineFraction(lead)});
    }
    return geometry;
}

qint64 TraceGeometry::sampleAt(double x) const
{
    return pixelsPerSample > 0 ? position + std::llround(x / pixelsPerSample) : position;
}

const TraceGeometry::Row* TraceGeometry::rowAt(double y) const
{
    if (rows.empty()) {
        return nullptr;
    }
    for (const Row& row : rows) {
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
