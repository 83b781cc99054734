/*
 * Holds the ECG view's state and turns it into two images: relayout builds the grid bitmap and a
 * transparent waveform image sized for the client and the shown leads, and redrawAt clears the
 * rows the last draw touched before WaveTraces::draw paints every shown lead at the new position.
 * Paging, playback, dragging and moveTo clamp a position and end in redrawAt; zoom, paper-scale
 * and lead changes relayout first. paint composites the grid, the waveform image shifted up by the
 * vertical offset, and the corner text. Before a relayout with data the waveform image is null,
 * and redrawAt only records the position.
 */
#include "waveview.h"

#include "core/ecg/ecgsamples.h"
#include "ecggrid.h"
#include "ecgstyle.h"
#include "zoomsteps.h"

#include <QPainter>

#include <algorithm>

namespace {

// The number of nonzero flags, which is the number of lead rows handed to the layout.
int countOf(const EcgLeads::Flags& flags)
{
    return static_cast<int>(std::count_if(flags.begin(), flags.end(), [](std::uint8_t flag) { return flag != 0; }));
}

} // namespace

// m_pitch may read m_scale here because m_scale is declared, and so constructed, before m_pitch;
// the zoom label stays empty until reset or setZoomStep.
WaveView::WaveView()
    : m_zoomStep(ZoomSteps::Default)
    , m_pitch(m_scale.pitch(ZoomSteps::Default))
{
    m_font.setPixelSize(EcgStyle::TextPixelSize);
    m_font.setHintingPreference(QFont::PreferFullHinting);
}

void WaveView::setFontFamily(const QString& family)
{
    m_font.setFamily(family);
}

// Only state changes here: the images keep the old pitch until the next relayout.
void WaveView::reset()
{
    m_position = 0;
    m_zoomStep = ZoomSteps::Default;
    m_pitch = m_scale.pitch(m_zoomStep);
    m_zoomLabel = ZoomSteps::label(m_zoomStep);
}

int WaveView::samplesPerLead() const
{
    return m_data != nullptr ? m_data->info().samplesPerLead : 0;
}

int WaveView::lastPosition() const
{
    // For example, 5000 samples per lead and 1250 per screen give 3750; 800 samples give 0 rather
    // than a negative position.
    return std::max(0, samplesPerLead() - m_layout.samplesPerScreen);
}

int WaveView::lastVerticalOffset() const
{
    return m_data != nullptr ? std::max(0, m_layout.imageHeight - m_layout.height) : 0;
}

void WaveView::setVerticalOffset(int offset)
{
    m_verticalOffset = std::clamp(offset, 0, lastVerticalOffset());
}

void WaveView::relayout(QSize client)
{
    // The grid is rebuilt even without data, so paint always has a grid to draw; the offset goes
    // back to 0, and callers that want a lead row kept in view set it again afterwards.
    m_grid = EcgGrid::render(client, m_pitch, m_palette);
    m_verticalOffset = 0;
    // Without data only the client size survives in the layout, which relayoutKeepingTopRow and
    // setLeadChoice read back as the size for their next relayout.
    if (m_data == nullptr) {
        m_wave = QImage();
        m_points.clear();
        m_zoomStep = ZoomSteps::Default;
        m_zoomLabel.clear();
        m_pitch = m_scale.pitch(ZoomSteps::Default);
        m_position = 0;
        m_layout = WaveLayout{};
        m_layout.width = client.width();
        m_layout.height = client.height();
        return;
    }
    const EcgRecordingInfo& info = m_data->info();
    const EcgLeads::Flags shown = m_leads.shownOf(info.displayed);
    m_layout = WaveLayout::compute(client, m_pitch, m_scale.rowSquares(), countOf(shown), info.samplingRate,
                                   info.gainFactor, m_scale.timeFactor(), m_scale.gainRatio());
    m_layout.shown = shown;
    m_wave = QImage(client.width(), m_layout.imageHeight, QImage::Format_ARGB32_Premultiplied);
    m_wave.fill(Qt::transparent);
    // A freshly filled image holds nothing, so the dirty band is empty (first greater than last)
    // and the next redraw clears no rows.
    m_dirty = {0, -1};
    // Room for one screen of points; a negative samplesPerScreen reserves nothing.
    m_points.reserve(static_cast<std::size_t>(std::max(m_layout.samplesPerScreen, 0)));
}

void WaveView::redrawAt(int position)
{
    // Worked out before m_position is overwritten: +1 when moving to later samples, -1 to earlier
    // ones, 0 for a redraw in place.
    const int direction = position > m_position ? 1 : position < m_position ? -1 : 0;
    m_position = position;
    if (m_data == nullptr || m_wave.isNull()) {
        return;
    }
    m_data->lookingAt(m_position, m_layout.samplesPerScreen, direction);
    // Only the rows the previous redraw touched hold anything; clearing them clears the image.
    const int first = std::max(0, m_dirty.first);
    // The band is clamped to the image, so a band outside its rows clears nothing instead of
    // writing past it.
    const int last = std::min(m_wave.height() - 1, m_dirty.second);
    if (first <= last) {
        // QImage rows lie bytesPerLine apart, so one fill from the first row's start covers the
        // whole band; zero bytes are transparent in premultiplied ARGB32. A band of {40, 119}
        // clears 80 rows.
        std::fill_n(m_wave.scanLine(first), static_cast<std::size_t>(last - first + 1) * m_wave.bytesPerLine(), 0);
    }
    m_dirty = WaveTraces::draw(m_wave, *m_data, m_layout, m_position, m_font, m_palette, m_detail, m_window, m_points);
}

bool WaveView::setZoomStep(int step)
{
    if (!ZoomSteps::valid(step)) {
        return false;
    }
    // The current step returns true without a relayout or redraw.
    if (step == m_zoomStep) {
        return true;
    }
    m_zoomStep = step;
    m_zoomLabel = ZoomSteps::label(step);
    relayoutKeepingTopRow();
    return true;
}

void WaveView::relayoutKeepingTopRow()
{
    // The lead row at the top of the view before the change (the first lead when the empty row above the
    // stack is in view, the last one when only the row below it is) is at the top after it, so the leads
    // that were looked at stay on screen as far as they fit, instead of the view going back to the top.
    const int rows = m_data != nullptr ? countOf(m_layout.shown) : 0;
    // Worked out before the relayout changes the row height and resets the offset. With rows 100
    // pixels high, offset 250 gives row 2, offset 50 gives 0, raised to 1, and an offset past the
    // stack gives the last row; max(1, ...) avoids dividing by zero on an empty layout.
    const int topRow = std::clamp(m_verticalOffset / std::max(1, m_layout.rowHeight()), 1, std::max(1, rows));
    // The pitch must be current before relayout, which builds the grid and layout from it.
    m_pitch = m_scale.pitch(m_zoomStep);
    relayout(QSize(m_layout.width, m_layout.height));
    setVerticalOffset(topRow * m_layout.rowHeight());
    redrawAt(m_position);
}

void WaveView::setPaperScale(const PaperScale& scale)
{
    if (scale == m_scale) {
        return;
    }
    m_scale = scale;
    // The pitch is updated even when nothing is laid out, so the first relayout already uses the
    // new scale.
    m_pitch = m_scale.pitch(m_zoomStep);
    if (m_data != nullptr && !m_wave.isNull()) {
        relayoutKeepingTopRow();
        // The layout may now fit another number of samples per screen, so the position is clamped
        // to the new lastPosition.
        moveTo(m_position);
    }
}

void WaveView::setLeadChoice(const LeadChoice& choice)
{
    if (choice == m_leads) {
        return;
    }
    m_leads = choice;
    if (m_data != nullptr && !m_wave.isNull()) {
        // Another set of rows: the view starts again at the first of them.
        relayout(QSize(m_layout.width, m_layout.height));
        // Relayout reset the offset to 0, which shows the empty row above the stack; one row
        // height puts the first lead at the top.
        setVerticalOffset(m_layout.rowHeight());
        redrawAt(m_position);
    }
}

void WaveView::moveTo(qint64 position)
{
    if (m_data == nullptr) {
        return;
    }
    // The clamp is done in 64 bits, so a position beyond the int range becomes lastPosition
    // instead of wrapping.
    redrawAt(static_cast<int>(std::clamp<qint64>(position, 0, lastPosition())));
}

double WaveView::pixelsPerSecond() const
{
    // A large square is 0.2 s at the standard speed.
    return m_data != nullptr ? m_layout.pitch * 5.0 * m_scale.timeFactor() : 0.0;
}

double WaveView::pixelsPerMillivolt() const
{
    // Two large squares per millivolt at the standard gain.
    return 2.0 * m_layout.pitch * m_scale.gainRatio();
}

std::vector<int> WaveView::leadRows() const
{
    std::vector<int> rows;
    // Rows follow lead index order, the order in which the layout stacks them.
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (m_layout.shows(lead)) {
            rows.push_back(lead);
        }
    }
    return rows;
}

double WaveView::baselineY(int row) const
{
    const std::vector<int> rows = leadRows();
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        // A row outside the shown leads gives 0.
        return 0.0;
    }
    // Row d (from 1) of the waveform image has its top at d row heights; the image is scrolled up by
    // the vertical offset.
    const double top = double(m_layout.rowHeight()) * (row + 1);
    // With rows 100 high, row 0, a baseline fraction of 0.5 and an offset of 100, this is 100 + 50
    // - 100 = 50.
    return top + m_layout.rowHeight() * EcgStyle::baselineFraction(rows[std::size_t(row)]) - m_verticalOffset;
}

void WaveView::pageLeft()
{
    if (m_data == nullptr) {
        return;
    }
    redrawAt(std::max(0, m_position - m_layout.samplesPerScreen));
}

void WaveView::pageRight()
{
    if (m_data == nullptr) {
        return;
    }
    redrawAt(std::min(m_position + m_layout.samplesPerScreen, lastPosition()));
}

bool WaveView::advance()
{
    if (m_data == nullptr) {
        return false;
    }
    // With 0.4 pixels per sample a tick moves 25 samples; the float division truncates toward
    // zero.
    int next = m_position + static_cast<int>(10.0F / m_layout.pixelsPerSample);
    bool more = true;
    if (next > lastPosition()) {
        next = lastPosition();
        more = false;
    }
    redrawAt(next);
    return more;
}

void WaveView::shift(int dx, int dy)
{
    if (m_data == nullptr) {
        return;
    }
    // Dragging 7 pixels at 0.4 pixels per sample moves 17 samples; the offset only affects paint,
    // so the redraw below draws the same image either way.
    const int moved = m_position + static_cast<int>(static_cast<float>(dx) / m_layout.pixelsPerSample);
    setVerticalOffset(m_verticalOffset + dy);
    redrawAt(std::clamp(moved, 0, lastPosition()));
}

QString WaveView::cornerText() const
{
    return elapsedText(m_position, m_data != nullptr ? m_data->info().samplingRate : 0, m_zoomLabel, m_dayWord);
}

void WaveView::paint(QPainter& painter) const
{
    painter.drawImage(0, 0, m_grid);
    if (m_data == nullptr || m_wave.isNull()) {
        return;
    }
    // Drawn at a negative y, so rows above the vertical offset scroll off the top of the grid.
    painter.drawImage(0, -m_verticalOffset, m_wave);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(m_font);
    painter.setPen(QColor::fromRgba(m_palette.text));
    // The corner text is drawn last, over the traces, with the palette's text colour.
    painter.drawText(QRect(0, 0, m_layout.width, m_layout.height), Qt::AlignLeft | Qt::AlignTop, cornerText());
}
