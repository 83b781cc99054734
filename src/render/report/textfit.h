#pragma once

#include <QString>
#include <QStringList>

// Sets a text into a cell of the report page: at the font height the layout asks for when it fits,
// otherwise at the largest smaller height at which it fits on one line or, where the cell is tall
// enough, on two. Heights and widths are in sheet units (pixels of the screen sheet or 0.1 mm).
namespace TextFit {

struct Setting
{
    int height;        // font cell height
    QStringList lines; // top line first
    bool cut;          // too long even at the smallest height: one line, cut off at the cell's edge
};

qreal widthOf(const QString& face, int height, const QString& text);

// room: the cell's height, for a second line; smallest: the height below which the text is not shrunk.
Setting fit(const QString& face, int height, int smallest, const QString& text, qreal width, qreal room);

} // namespace TextFit
