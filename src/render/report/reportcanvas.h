#pragma once

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

class QImage;

// The summary page is laid out by hand twice: in screen pixels on a 794 x 1123 sheet with y growing
// downward, and in 0.1 mm on a 2100 x 2970 sheet with y growing upward (every y negative). This canvas
// takes either coordinate set as it stands and paints it upright on any QPainter: the sheet is mapped
// onto the whole device and the printer's y is turned downward before anything is drawn, so text is
// never mirrored.
class ReportCanvas
{
public:
    enum class Units
    {
        ScreenPixels,
        TenthMillimetres
    };

    // Maps the sheet onto the painter's whole device; the painter's state is restored on destruction.
    ReportCanvas(QPainter& painter, Units units);
    ~ReportCanvas();
    ReportCanvas(const ReportCanvas&) = delete;
    ReportCanvas& operator=(const ReportCanvas&) = delete;

    // A font whose cell (ascent + descent) is height sheet units high, like the platform's fonts.
    static QFont fontOf(const QString& face, int height);
    void setFont(const QString& face, int height);

    // Text whose bottom edge is at y, starting at x, ending at x, or centred on x.
    void textFrom(int x, int y, const QString& text);
    void textTo(int x, int y, const QString& text);
    void textCentred(int x, int y, const QString& text);
    // Text whose bottom edge is at y, starting at x and cut off where it passes cutAt.
    void textFromCut(int x, int y, int cutAt, const QString& text);
    // Text whose top edge is at y, starting at x.
    void textBelow(int x, int y, const QString& text);
    // Text broken into lines (at word boundaries, inside a word when one line cannot hold it) within the
    // rectangle between two corners, cut off at its edges.
    void wrappedText(int x1, int y1, int x2, int y2, const QString& text);
    // A rounded box between two corners, filled white.
    void box(int x1, int y1, int x2, int y2);
    // An image stretched into the rectangle of size width x height whose first corner is at x, y.
    void picture(int x, int y, int width, int height, const QImage& image);

private:
    QPointF at(int x, int y) const;
    QRectF between(int x1, int y1, int x2, int y2) const;
    void textAtBaseline(qreal x, qreal baseline, const QString& text);
    qreal width(const QString& text) const;

    QPainter& m_painter;
    qreal m_ySign;
};
