#pragma once

#include <initializer_list>
#include <utility>

#include <QTableView>

class QAbstractTableModel;

// A list that owns no data: it shows a number of rows and asks for each cell's text when it paints
// (virtual mode). Rows are 18 pixels tall and painted by the list itself: the selected row teal with
// white text (also without the focus), odd rows light blue, even rows white, texts centred on one
// line. Single row selection (several rows where the page asks for it), grid lines, the header
// CListHeaderCtrlEx.
class CListViewVirtualOwner : public QTableView
{
    Q_OBJECT
public:
    explicit CListViewVirtualOwner(QWidget* parent = nullptr);
    ~CListViewVirtualOwner() override;

    void insertListColumn(int index, const QString& title, int width);
    // Appends columns given as (string id of the title, width in pixels).
    void insertListColumns(std::initializer_list<std::pair<int, int>> columns);
    int listColumnCount() const;
    // Widens a column (never narrows it) so that its title and each of `texts` fit with a margin.
    void fitColumn(int column, const QStringList& texts);

    // The page sets the number of rows after each load; the selection is cleared.
    void setItemCount(int count);
    int itemCount() const;
    // The selected row (the first of several), -1 when none.
    int selectedRow() const;
    // Lets the user select several rows with Ctrl and Shift, as file lists do.
    void allowSeveralRows();
    // The selected rows in ascending order.
    QList<int> selectedRows() const;
    void selectRow(int row);
    // Rows that fit below the header.
    int visibleRowCount() const;

    // The text of one cell; rows the page does not hold give an empty text.
    virtual QString cellText(int row, int column) const = 0;
    // What the cell's tooltip explains; empty for none.
    virtual QString cellToolTip(int row, int column) const;

    static constexpr int kRowHeight = 18;
    static const QColor kSelectedBackground;
    static const QColor kOddBackground;

Q_SIGNALS:
    // The selected row changed (-1: none).
    void rowSelectionChanged(int row);

private:
    class Model;
    class Delegate;
    Model* m_model;
};
