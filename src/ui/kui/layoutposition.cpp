/*
 * Parses the layout notation into anchored coordinates and resolves them to pixels against a
 * parent size. LayoutPosition::parse splits on commas and hands each part to LayoutCoord::parse,
 * and one bad part rejects the whole position. resolve then turns each coordinate into an offset
 * from its anchored edge.
 */
#include "ui/kui/layoutposition.h"

#include <QStringList>

std::optional<LayoutCoord> LayoutCoord::parse(QStringView text)
{
    QStringView rest = text.trimmed();
    LayoutCoord coord;
    // A leading "|" is stripped before the number, so "|20" keeps offset 20 and resolves to 170 in
    // an extent of 300.
    if (rest.startsWith(QLatin1Char('|'))) {
        coord.anchor = Anchor::Centre;
        rest = rest.mid(1).trimmed();
    } else if (rest.startsWith(QLatin1Char('-'))) {
        coord.anchor = Anchor::End;
    }
    bool ok = false;
    coord.offset = rest.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return coord;
}

int LayoutCoord::resolve(int extent) const
{
    switch (anchor) {
    case Anchor::End:
        return extent + offset;
    case Anchor::Centre:
        return extent / 2 + offset;
    case Anchor::Start:
        break;
    }
    return offset;
}

std::optional<LayoutPosition> LayoutPosition::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2 && parts.size() != 4)
        return std::nullopt;
    LayoutPosition position;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto coord = LayoutCoord::parse(parts[i]);
        if (!coord)
            return std::nullopt;
        position.m_coords[static_cast<size_t>(i)] = *coord;
    }
    position.m_hasSize = parts.size() == 4;
    return position;
}

QRect LayoutPosition::resolve(const QSize& parent, const QSize& natural) const
{
    const QPoint topLeft(m_coords[0].resolve(parent.width()), m_coords[1].resolve(parent.height()));
    if (!m_hasSize)
        return QRect(topLeft, natural);
    const QPoint bottomRight(m_coords[2].resolve(parent.width()), m_coords[3].resolve(parent.height()));
    // Right and bottom are exclusive, so "10,10,-10,-10" in a 200x100 parent gives a 180x80
    // rectangle at (10,10).
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}
