#pragma once

#include "render/report/reportcanvas.h"

#include <QString>

#include <vector>

struct ReportInformation;
struct ReportPageOptions;

// Where each text of the summary page goes and at which size. The page's positions were laid out for
// one narrow font; with wider fonts, in English and with the longest figures of a day's recording its
// texts would run into each other and across the lines of their boxes. So every text is measured: it
// keeps its place and size while it fits there; a column of a box moves sideways inside the box only
// as far as its texts need; a text that still does not fit its cell is set smaller, or on two lines
// where the row is tall enough, and is cut off at the cell's edge only past the smallest size.
namespace SummaryLayout {

enum class Anchor
{
    Start,
    End,
    Centre
};

struct Text
{
    QString text;
    int x; // where the anchor is, in the coordinate set of the page
    int y; // bottom edge
    Anchor anchor;
    int height; // font cell height
    int cutAt;  // the right edge of its cell when the text is cut off there, else 0
};

struct Page
{
    std::vector<Text> titles;  // title lines, file name, hotline, footer and credit line
    std::vector<Text> figures; // the lines inside the four boxes of figures and the variability rows
};

Page place(ReportCanvas::Units units, const ReportInformation& report, const ReportPageOptions& options);

// The body font's height: smaller for "宋体", whose glyphs are wider at the same height.
int bodyHeight(ReportCanvas::Units units, const QString& fontFace);

// The left edge of the signature label: its place, or further left where the label would reach the
// signature picture beside it.
int signatureLabelX(ReportCanvas::Units units, const QString& fontFace, const QString& label);

} // namespace SummaryLayout
