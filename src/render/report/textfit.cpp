#include "render/report/textfit.h"

#include "render/report/reportcanvas.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace TextFit {

namespace {

// The text broken at word boundaries (inside a word when one line cannot hold it) into lines no wider
// than width; empty when a line still does not fit.
QStringList wrapped(const QFont& font, const QString& text, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    const QFontMetricsF metrics(font);
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > width) {
            return {};
        }
    }
    return lines;
}

} // namespace

qreal widthOf(const QString& face, int height, const QString& text)
{
    return QFontMetricsF(ReportCanvas::fontOf(face, height)).horizontalAdvance(text);
}

Setting fit(const QString& face, int height, int smallest, const QString& text, qreal width, qreal room)
{
    for (int h = height; h >= smallest; --h) {
        const QFont font = ReportCanvas::fontOf(face, h);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) {
            return {h, {text}, false};
        }
        if (2 * h <= room) {
            const QStringList lines = wrapped(font, text, width);
            if (lines.size() == 2) {
                return {h, lines, false};
            }
        }
    }
    return {smallest, {text}, true};
}

} // namespace TextFit
