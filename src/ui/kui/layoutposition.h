#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

// One coordinate of the layout notation: a plain number counts from the left or top edge, a negative
// number (also "-0") from the right or bottom edge, and "|" before the number from the centre.
struct LayoutCoord
{
    enum class Anchor
    {
        Start,
        End,
        Centre
    };
    Anchor anchor = Anchor::Start;
    int offset = 0;

    static std::optional<LayoutCoord> parse(QStringView text);
    int resolve(int extent) const;
};

// An item position "x,y" (the item keeps its own size) or "x1,y1,x2,y2" (a rectangle whose right and
// bottom edges are exclusive, as the layouts give them).
class LayoutPosition
{
public:
    static std::optional<LayoutPosition> parse(const QString& text);

    bool hasSize() const { return m_hasSize; }
    // The item's rectangle inside a parent of the given size; natural is the size used when the
    // position names only the top-left corner.
    QRect resolve(const QSize& parent, const QSize& natural) const;

private:
    std::array<LayoutCoord, 4> m_coords{};
    bool m_hasSize = false;
};
