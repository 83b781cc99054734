/*
 * Paints the toolbar button skins in code: a rounded plate filled with a teal that depends on the
 * state, edged by a translucent white line, with a white glyph chosen by skin name on top. The
 * glyph geometry is fixed pixel offsets from the plate's centre, so glyphs keep their size
 * whatever the rect. knows checks a name against the fixed list, and paint draws the plate and
 * glyph into the given rect.
 */
#include "ui/kui/toolbarskins.h"

#include <QPainterPath>

namespace ToolbarSkins {

namespace {

// Each name here has a branch in glyph; a new name needs both, or it gets a bare plate.
constexpr const char* kNames[] = {"btnrun",     "btnstop",   "btnleft", "btnright",
                                  "btnenlarge", "btnnarrow", "btnopen", "btnclose"};

QColor plateColour(SkinLibrary::State state)
{
    const QColor teal(0x19, 0xA6, 0xB1);
    switch (state) {
    case SkinLibrary::State::Hover:
        // Qt factors in percent: hover is the teal about 18% brighter, and pressed divides its
        // brightness by 1.25; disabled is a fixed colour, not derived.
        return teal.lighter(118);
    case SkinLibrary::State::Pressed:
        return teal.darker(125);
    case SkinLibrary::State::Disabled:
        return QColor(0x9E, 0xC4, 0xC8);
    case SkinLibrary::State::Normal:
        break;
    }
    return teal;
}

// A filled triangle pointing right (dir 1) or left (dir -1), centred on x.
QPolygonF arrow(QPointF c, qreal x, qreal dir)
{
    // The tip is 5 px ahead of x and the base 4 px behind it, 12 px tall; with dir 1 and x 10 the
    // tip is at 15 and the base at 6.
    return QPolygonF{QPointF(x + dir * 5, c.y()), QPointF(x - dir * 4, c.y() - 6), QPointF(x - dir * 4, c.y() + 6)};
}

void glyph(QPainter& p, const QRectF& r, const QString& name)
{
    const QPointF c = r.center();
    const QPen line(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (name == QLatin1String("btnrun")) {
        // With x at c.x()+1, the tip lands at c.x()+6 and the base at c.x()-3.
        p.drawPolygon(arrow(c, c.x() + 1, 1));
    } else if (name == QLatin1String("btnstop")) {
        // Two 4×11 bars spanning c.x()-5.5 to -1.5 and 1.5 to 5.5, leaving a 3 px gap across the
        // centre.
        p.drawRect(QRectF(c.x() - 5.5, c.y() - 5.5, 4, 11));
        p.drawRect(QRectF(c.x() + 1.5, c.y() - 5.5, 4, 11));
    } else if (name == QLatin1String("btnleft")) {
        // Two arrows 7 px apart overlap into a double chevron; btnright mirrors it.
        p.drawPolygon(arrow(c, c.x() - 3, -1));
        p.drawPolygon(arrow(c, c.x() + 4, -1));
    } else if (name == QLatin1String("btnright")) {
        p.drawPolygon(arrow(c, c.x() - 4, 1));
        p.drawPolygon(arrow(c, c.x() + 3, 1));
    } else if (name == QLatin1String("btnenlarge") || name == QLatin1String("btnnarrow")) {
        // A magnifier with a plus or a minus in its glass.
        const QPointF glass = c + QPointF(-2, -2);
        // An outline pen with no brush gives a ring; the handle starts about 6.8 px out along the
        // diagonal, just beyond the 6.5 px rim.
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(glass, 6.5, 6.5);
        p.drawLine(glass + QPointF(4.8, 4.8), c + QPointF(8, 8));
        // A thinner pen for the minus stroke; btnenlarge adds the vertical stroke to make a plus.
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(glass + QPointF(-3, 0), glass + QPointF(3, 0));
        if (name == QLatin1String("btnenlarge")) {
            p.drawLine(glass + QPointF(0, -3), glass + QPointF(0, 3));
        }
    } else if (name == QLatin1String("btnopen")) {
        // An open folder.
        QPainterPath folder;
        // Drawn with no pen and a white brush: the back of the folder as a filled path, then the
        // front flap as a slanted quadrilateral over its lower half.
        folder.moveTo(c + QPointF(-8, 6));
        folder.lineTo(c + QPointF(-8, -6));
        folder.lineTo(c + QPointF(-3, -6));
        folder.lineTo(c + QPointF(-1, -4));
        folder.lineTo(c + QPointF(6, -4));
        folder.lineTo(c + QPointF(6, -1));
        folder.lineTo(c + QPointF(-4, -1));
        folder.closeSubpath();
        p.drawPath(folder);
        p.drawPolygon(QPolygonF{c + QPointF(-8, 6), c + QPointF(-4, 0), c + QPointF(9, 0), c + QPointF(5, 6)});
    } else if (name == QLatin1String("btnclose")) {
        // Lines use the pen only, so the white brush set above has no effect here.
        p.setPen(line);
        p.drawLine(c + QPointF(-5.5, -5.5), c + QPointF(5.5, 5.5));
        p.drawLine(c + QPointF(-5.5, 5.5), c + QPointF(5.5, -5.5));
    }
}

} // namespace

bool knows(const QString& name)
{
    for (const char* known : kNames) {
        if (name == QLatin1String(known)) {
            return true;
        }
    }
    return false;
}

void paint(QPainter& painter, const QRect& rect, const QString& name, SkinLibrary::State state)
{
    // The half-pixel inset centres the 1 px edge line on pixel centres, so the whole stroke stays
    // inside rect.
    const QRectF plate = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
    painter.setBrush(plateColour(state));
    painter.drawRoundedRect(plate, 5, 5);
    // The pen and brush that glyph sets stay on the caller's painter afterwards.
    glyph(painter, plate, name);
}

} // namespace ToolbarSkins
