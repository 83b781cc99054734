#pragma once

#include "leadchoice.h"
#include "paperscale.h"
#include "wavelayout.h"
#include "wavetraces.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

class QPainter;
class EcgSamples;

// What the ECG view shows, independent of any window: the grid bitmap, the waveform image of all lead
// rows at the current position, the zoom step, the position in samples and the vertical offset. The
// window, PNG export and strip images paint it on their own QPainter.
class WaveView
{
public:
    WaveView();

    // The samples are owned elsewhere and must outlive their use here; null shows the empty grid.
    void setData(const EcgSamples* samples) { m_data = samples; }
    const EcgSamples* data() const { return m_data; }
    void setFontFamily(const QString& family);
    // The lead names and the corner text; EcgStyle::TextPixelSize unless told otherwise.
    void setTextPixelSize(int pixels) { m_font.setPixelSize(pixels); }
    void setDayWord(const QString& word) { m_dayWord = word; }

    // Zoom step 10 ("1x"), position 0: the state of a freshly loaded or closed recording.
    void reset();
    // New scales and images for a client size (size change, zoom, load, close).
    void relayout(QSize client);
    // Draws the waveform image at a sample position (no effect without data).
    void redrawAt(int position);
    // Steps 6..14; anything else is ignored (false), the current step changes nothing. Keeps the
    // position and the lead row at the top of the view.
    bool setZoomStep(int step);
    void pageLeft();
    void pageRight();
    // Shows the screen from a sample position, kept within 0..lastPosition() (no effect without data).
    void moveTo(qint64 position);
    // The paper's speed, gain and pixels per millimetre, and the leads shown. Both keep the position and
    // the lead row at the top of the view; a view that has not been laid out yet takes them at its
    // first relayout.
    void setPaperScale(const PaperScale& scale);
    const PaperScale& paperScale() const { return m_scale; }
    void setLeadChoice(const LeadChoice& choice);
    const LeadChoice& leadChoice() const { return m_leads; }
    // One playback tick (ten pixels' worth of samples); false when the end was reached.
    bool advance();
    // Moves the paper by dx, dy pixels (dragging: positive dx shows later samples).
    void shift(int dx, int dy);
    // Scrolls the stack of leads, kept within 0..lastVerticalOffset() (wheel, scroll bar, dragging).
    void setVerticalOffset(int offset);

    void paint(QPainter& painter) const;
    QString cornerText() const;

    int position() const { return m_position; }
    int verticalOffset() const { return m_verticalOffset; }
    int zoomStep() const { return m_zoomStep; }
    QString zoomLabel() const { return m_zoomLabel; }
    const WaveLayout& layout() const { return m_layout; }
    int samplesPerLead() const;
    // The last position that still fills the screen; 0 for a recording shorter than one screen.
    int lastPosition() const;
    // The offset that shows the bottom of the waveform image at the bottom of the view; scrolling
    // further would show only empty paper. 0 without data.
    int lastVerticalOffset() const;
    // The scale as laid out: horizontal pixels per second of recording, vertical pixels per millivolt.
    double pixelsPerSecond() const;
    double pixelsPerMillivolt() const;
    // The leads drawn, top to bottom (one row each), and the y of a row's baseline in the view's
    // coordinates (after the vertical offset); rows count from 0.
    std::vector<int> leadRows() const;
    double baselineY(int row) const;
    const QImage& gridImage() const { return m_grid; }
    const QImage& waveImage() const { return m_wave; }
    void setDetail(WaveTraces::Detail detail) { m_detail = detail; }
    // The screen's colours unless told otherwise; takes effect at the next relayout.
    void setPalette(const EcgStyle::Palette& palette) { m_palette = palette; }

private:
    // Relayout at the same size, with the lead row that was at the top of the view at the top again.
    void relayoutKeepingTopRow();

    const EcgSamples* m_data = nullptr;
    PaperScale m_scale;
    LeadChoice m_leads;
    QFont m_font;
    EcgStyle::Palette m_palette = EcgStyle::Screen;
    QString m_dayWord;
    int m_zoomStep;
    QString m_zoomLabel;
    int m_pitch;
    int m_position = 0;
    int m_verticalOffset = 0;
    WaveLayout m_layout;
    QImage m_grid;
    QImage m_wave;
    std::vector<QPointF> m_points;
    std::vector<qint16> m_window;       // the samples of one lead across the screen
    std::pair<int, int> m_dirty{0, -1}; // rows of the waveform image drawn since it was last cleared
    WaveTraces::Detail m_detail = WaveTraces::Detail::ColumnSpans;
};
