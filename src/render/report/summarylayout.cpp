#include "render/report/summarylayout.h"

#include "core/common/durationtext.h"
#include "core/common/uitext.h"
#include "core/data/reportinformation.h"
#include "render/report/reportpageoptions.h"
#include "render/report/summarygeometry.h"
#include "render/report/summarypage.h"
#include "render/report/textfit.h"

#include <algorithm>
#include <cmath>

namespace SummaryLayout {

namespace {

using namespace SummaryGeometry;

const QString SimSun = QStringLiteral("宋体");

// Texts are not shrunk below half their font: smaller, a printed name or figure is hard to read.
constexpr int SmallestNumerator = 1;
constexpr int SmallestDenominator = 2;

const Set& setOf(ReportCanvas::Units units)
{
    return units == ReportCanvas::Units::ScreenPixels ? Screen : Printer;
}

struct Context
{
    const Set& g;
    QString face;
    int body;
    int smallest;
    int down; // +1 where y grows downward (screen), -1 where it grows upward (paper)
};

// One line of a box: the label followed by the field's text, and where the layout puts it.
struct Cell
{
    QString text;
    QString label;
    Point at;
};

int leftOf(const Box& b)
{
    return std::min(b.x1, b.x2);
}

int rightOf(const Box& b)
{
    return std::max(b.x1, b.x2);
}

bool contains(const Box& b, Point p)
{
    return p.x >= leftOf(b) && p.x <= rightOf(b) && p.y >= std::min(b.y1, b.y2) && p.y <= std::max(b.y1, b.y2);
}

int smallestOf(int height)
{
    return height * SmallestNumerator / SmallestDenominator;
}

// The setting's lines from the top, the last one on the bottom edge y.
void addSetting(const Context& c, std::vector<Text>& out, const TextFit::Setting& s, int x, int y, int cellRight)
{
    const auto count = static_cast<int>(s.lines.size());
    for (int i = 0; i < count; ++i) {
        const int raise = (count - 1 - i) * s.height;
        out.push_back({s.lines.at(i), x, y - c.down * raise, Anchor::Start, s.height, s.cut ? cellRight : 0});
    }
}

void addFitted(const Context& c, std::vector<Text>& out, const QString& text, int x, int y, int cellRight, qreal room)
{
    addSetting(c, out, TextFit::fit(c.face, c.body, c.smallest, text, cellRight - x, room), x, y, cellRight);
}

// The cells of one box by column: the columns are the distinct x of the cells, a row the cells of one y.
struct Grid
{
    std::vector<int> columns;        // their x, left to right
    std::vector<std::size_t> column; // of each cell
    std::vector<int> nextColumn;     // of each cell's neighbour on the right in its row; -1 for none
};

Grid gridOf(const std::vector<Cell>& cells)
{
    Grid grid;
    for (const Cell& cell : cells) {
        grid.columns.push_back(cell.at.x);
    }
    std::sort(grid.columns.begin(), grid.columns.end());
    grid.columns.erase(std::unique(grid.columns.begin(), grid.columns.end()), grid.columns.end());
    for (const Cell& cell : cells) {
        const auto at = std::lower_bound(grid.columns.begin(), grid.columns.end(), cell.at.x);
        grid.column.push_back(static_cast<std::size_t>(at - grid.columns.begin()));
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        int next = -1;
        for (std::size_t j = 0; j < cells.size(); ++j) {
            const auto candidate = static_cast<int>(grid.column[j]);
            if (cells[j].at.y == cells[i].at.y && cells[j].at.x > cells[i].at.x && (next < 0 || candidate < next)) {
                next = candidate;
            }
        }
        grid.nextColumn.push_back(next);
    }
    return grid;
}

// Where each column of a box starts, given the widths of its cells' texts and labels (whole units, so
// that a cell made as wide as its text holds it) and the right edge the last texts must keep to.
std::vector<int> columnStarts(const Context& c, const Grid& grid, const std::vector<int>& width,
                              const std::vector<int>& labelWidth, int limit)
{
    std::vector<int> x = grid.columns;
    // A column moves right as far as the texts on its left need...
    for (std::size_t column = 1; column < x.size(); ++column) {
        for (std::size_t i = 0; i < width.size(); ++i) {
            if (grid.nextColumn[i] == static_cast<int>(column)) {
                x[column] = std::max(x[column], x[grid.column[i]] + width[i] + c.g.gap);
            }
        }
    }
    // ... and back left as far as its own texts need to end before their right neighbour or the box's
    // line, but not so far that a text on its left keeps less than its label and about two characters.
    for (std::size_t column = x.size() - 1; column >= 1; --column) {
        int floor = 0;
        for (std::size_t i = 0; i < width.size(); ++i) {
            const int next = grid.nextColumn[i];
            if (grid.column[i] == column) {
                const int end = next >= 0 ? x[static_cast<std::size_t>(next)] - c.g.gap : limit;
                x[column] = std::min(x[column], end - width[i]);
            } else if (next == static_cast<int>(column)) {
                floor = std::max(floor, x[grid.column[i]] + labelWidth[i] + c.g.gap + c.body);
            }
        }
        x[column] = std::max(x[column], std::min(floor, grid.columns[column]));
    }
    return x;
}

void placeBox(const Context& c, const Box& box, int headingBottom, const std::vector<Cell>& cells,
              std::vector<Text>& out)
{
    if (cells.empty()) {
        return;
    }
    const Grid grid = gridOf(cells);
    std::vector<int> width;
    std::vector<int> labelWidth;
    for (const Cell& cell : cells) {
        width.push_back(static_cast<int>(std::ceil(TextFit::widthOf(c.face, c.body, cell.text))));
        labelWidth.push_back(static_cast<int>(std::ceil(TextFit::widthOf(c.face, c.body, cell.label))));
    }
    const int limit = rightOf(box) - c.g.gap;
    const std::vector<int> x = columnStarts(c, grid, width, labelWidth, limit);

    // A text set on two lines rises into the space above its row, up to the row above or the heading.
    std::vector<int> rows;
    for (const Cell& cell : cells) {
        rows.push_back(c.down * cell.at.y);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const auto row = std::lower_bound(rows.begin(), rows.end(), c.down * cell.at.y);
        const int above = row == rows.begin() ? c.down * headingBottom : *(row - 1);
        const int room = c.down * cell.at.y - above - c.g.gap;
        const int next = grid.nextColumn[i];
        const int right = next >= 0 ? x[static_cast<std::size_t>(next)] - c.g.gap : limit;
        addFitted(c, out, cell.text, x[grid.column[i]], cell.at.y, right, room);
    }
}

Cell cellOf(const FieldLine& line, ReportCanvas::Units units, const ReportInformation& report)
{
    const QString label = line.label != 0 ? UiText::text(line.label) : QString();
    return {label + report.*line.field, label, units == ReportCanvas::Units::ScreenPixels ? line.screen : line.printer};
}

void placeFigures(const Context& c, ReportCanvas::Units units, const ReportInformation& report, bool showEndTime,
                  std::vector<Text>& out)
{
    std::vector<Cell> cells;
    for (const FieldLine& line : FieldLines) {
        cells.push_back(cellOf(line, units, report));
    }
    if (SummaryPage::showsEndTime(report.endTime, showEndTime)) {
        cells.push_back(cellOf(EndTimeLine, units, report));
        const QString label = UiText::text(DurationLabel);
        cells.push_back({label + DurationText::totalHours(report.duration), label,
                         units == ReportCanvas::Units::ScreenPixels ? DurationScreen : DurationPrinter});
    }
    for (const FieldLine& line : FigureLines) {
        cells.push_back(cellOf(line, units, report));
    }
    const Box* boxes[4] = {&c.g.information, &c.g.heartRate, &c.g.ventricular, &c.g.supraventricular};
    for (int b = 0; b < 4; ++b) {
        std::vector<Cell> inBox;
        std::copy_if(cells.begin(), cells.end(), std::back_inserter(inBox),
                     [&](const Cell& cell) { return contains(*boxes[b], cell.at); });
        placeBox(c, *boxes[b], c.g.headingY[b], inBox, out);
    }
}

// Labels end at one edge and values start beside it; the edge moves right when the widest label
// would come closer to the box's line than the other boxes' texts do.
void placeVariability(const Context& c, ReportCanvas::Units units, const ReportInformation& report,
                      std::vector<Text>& out)
{
    const Set& g = c.g;
    const Point first = units == ReportCanvas::Units::ScreenPixels ? FieldLines[0].screen : FieldLines[0].printer;
    const int margin = first.x - leftOf(g.information);
    qreal widest = 0;
    for (const VariabilityRow& row : VariabilityRows) {
        widest = std::max(widest, TextFit::widthOf(c.face, c.body, UiText::text(row.label)));
    }
    const int labelEnd =
        std::max(g.variabilityLabelEnd, leftOf(g.variability) + margin + static_cast<int>(std::ceil(widest)));
    const int valueStart = labelEnd + (g.variabilityValueStart - g.variabilityLabelEnd);
    const int limit = rightOf(g.variability) - g.gap;
    int above = g.variabilityHeading.y;
    for (int i = 0; i < 8; ++i) {
        const VariabilityRow& row = VariabilityRows[i];
        const int y = g.variabilityRowY[i];
        out.push_back({UiText::text(row.label), labelEnd, y, Anchor::End, c.body, 0});
        addFitted(c, out, report.*row.field, valueStart, y, limit, c.down * (y - above) - g.gap);
        above = y;
    }
}

void placeTitles(const Context& c, const ReportInformation& report, const ReportPageOptions& options,
                 std::vector<Text>& out)
{
    const Set& g = c.g;
    // The boxes' outer edges are the page's margins.
    const int margin = leftOf(g.information);
    const auto centred = [&](const QString& text, Point at, int height) {
        const int width = 2 * std::min(at.x - margin, g.sheetWidth - margin - at.x);
        const TextFit::Setting s = TextFit::fit(c.face, height, smallestOf(height), text, width, 0);
        if (s.cut) {
            out.push_back({text, margin, at.y, Anchor::Start, s.height, g.sheetWidth - margin});
        } else {
            out.push_back({text, at.x, at.y, Anchor::Centre, s.height, 0});
        }
    };
    centred(options.title, g.title, g.titleFont);
    centred(options.subtitle, g.subtitle, c.body);
    // The texts that end at a fixed edge stay whole; the texts that start the line take what they leave.
    const auto shared = [&](const QString& startText, Point start, const QString& endText, Point end) {
        const qreal endWidth = TextFit::widthOf(c.face, c.body, endText);
        const int cellRight = static_cast<int>(std::floor(end.x - endWidth - g.gap));
        addFitted(c, out, startText, start.x, start.y, cellRight, 0);
        out.push_back({endText, end.x, end.y, Anchor::End, c.body, 0});
    };
    shared(UiText::text(5005) + report.fileName, g.fileName, UiText::text(5003), g.hotlineEnd);
    // The foot line's texts would touch the lowest box's line: they move down by the gap.
    const Box& lowest = options.showGuidance ? g.guidanceBox : g.assessmentOnlyBox;
    const int footBottom = c.down * std::max(c.down * g.footer.y, c.down * lowest.y2 + g.gap + c.body);
    shared(options.footer, {g.footer.x, footBottom}, UiText::text(5045), {g.creditEnd.x, footBottom});
}

} // namespace

int bodyHeight(ReportCanvas::Units units, const QString& fontFace)
{
    const Set& g = setOf(units);
    return fontFace == SimSun ? g.bodyFontSimSun : g.bodyFont;
}

Page place(ReportCanvas::Units units, const ReportInformation& report, const ReportPageOptions& options)
{
    const Set& g = setOf(units);
    const int body = bodyHeight(units, options.fontFace);
    const Context c{g, options.fontFace, body, smallestOf(body), units == ReportCanvas::Units::ScreenPixels ? 1 : -1};
    Page page;
    placeTitles(c, report, options, page.titles);
    placeFigures(c, units, report, options.showEndTime, page.figures);
    placeVariability(c, units, report, page.figures);
    return page;
}

int signatureLabelX(ReportCanvas::Units units, const QString& fontFace, const QString& label)
{
    const Set& g = setOf(units);
    const qreal width = TextFit::widthOf(fontFace, bodyHeight(units, fontFace), label);
    return std::min(g.signatureLabel.x, static_cast<int>(std::floor(g.signaturePicture.x1 - g.gap - width)));
}

} // namespace SummaryLayout
