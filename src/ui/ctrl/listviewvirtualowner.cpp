/*
 * Implements the virtual list. A private table model holds only the column titles and a row count,
 * and forwards each display or tooltip request to the list's virtual cellText and cellToolTip. A
 * private delegate paints each cell with the selected or alternating background and centred or
 * elided text. Pages insert columns once, then call setItemCount after each load. That resets the
 * model, clearing the selection, and reports -1.
 */
#include "ui/ctrl/listviewvirtualowner.h"

#include "ui/ctrl/listheaderctrlex.h"
#include "ui/kui/uiresources.h"

#include <QAbstractTableModel>
#include <QPainter>
#include <QStyledItemDelegate>

const QColor CListViewVirtualOwner::kSelectedBackground(0x19, 0xA6, 0xB1);
const QColor CListViewVirtualOwner::kOddBackground(0xF0, 0xF9, 0xFF);

namespace {

const QColor kListText(0x30, 0x30, 0x30);
// Room kept free at each side of a text that fills its cell.
constexpr int kTextMargin = 3;

QColor rowBackground(int row, bool selected)
{
    if (selected)
        return CListViewVirtualOwner::kSelectedBackground;
    // Row 0 is white, row 1 light blue, row 2 white, and so on.
    return row % 2 ? CListViewVirtualOwner::kOddBackground : QColor(Qt::white);
}

} // namespace

// Holds only the column titles and the row count; cell texts come from the list on demand.
class CListViewVirtualOwner::Model : public QAbstractTableModel
{
public:
    explicit Model(CListViewVirtualOwner& list)
        : QAbstractTableModel(&list)
        , m_list(list)
    {
    }

    // The table is flat: only the invalid root index has rows or columns.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return m_list.cellText(index.row(), index.column());
        if (role == Qt::ToolTipRole && index.isValid()) {
            const QString tip = m_list.cellToolTip(index.row(), index.column());
            // An empty tip becomes an invalid QVariant, so the view shows no tooltip at all.
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section < m_titles.size())
            return m_titles.at(section);
        return {};
    }

    void insertTitle(int index, const QString& title)
    {
        // Clamping turns an index past the end into an append; for example, index 9 with 3 titles
        // inserts at 3.
        index = std::clamp(index, 0, static_cast<int>(m_titles.size()));
        // The begin and end calls let the header add a section for the new column.
        beginInsertColumns({}, index, index);
        m_titles.insert(index, title);
        endInsertColumns();
    }
    void setRows(int rows)
    {
        // A reset rather than row insertions makes the view reread everything; a negative count
        // becomes 0.
        beginResetModel();
        m_rows = std::max(0, rows);
        endResetModel();
    }
    int rows() const { return m_rows; }

private:
    CListViewVirtualOwner& m_list;
    QStringList m_titles;
    int m_rows = 0;
};

class CListViewVirtualOwner::Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        const QColor background = rowBackground(index.row(), selected);
        // After the last column the row's colour carries on to the list's right edge.
        if (index.column() == index.model()->columnCount() - 1 && option.widget)
            painter->fillRect(QRect(option.rect.right() + 1, option.rect.top(),
                                    option.widget->width() - option.rect.right(), option.rect.height()),
                              background);
        // The clip is set only after the band beyond the last column is filled, so that fill can
        // reach past the cell while the text cannot spill into neighbouring cells.
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect, background);
        painter->setPen(selected ? QColor(Qt::white) : kListText);
        painter->setFont(option.font);
        // A text wider than its column shows its start and ends in an ellipsis (a centred one would lose
        // both ends); its cell's tooltip may show it whole.
        const QString text = index.data(Qt::DisplayRole).toString().left(512);
        // The room keeps 3 pixels free on each side; a 100-pixel column gives 94. A text that fits
        // is centred in the whole cell; otherwise it is drawn left-aligned in the room and elided.
        const QRect room = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
        const QFontMetrics metrics(option.font);
        if (metrics.horizontalAdvance(text) <= room.width())
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        else
            painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(text, Qt::ElideRight, room.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is fixed at kRowHeight, so the row height does not follow the font.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }
};

CListViewVirtualOwner::CListViewVirtualOwner(QWidget* parent)
    : QTableView(parent)
    , m_model(new Model(*this))
{
    setHorizontalHeader(new CListHeaderCtrlEx(this));
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setFont(UiResources::instance().defaultFont());
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    setStyleSheet(QStringLiteral("QTableView{border:1px solid #7F9DB9;gridline-color:#DDE6EE;background:#FFFFFF;}"));
    // Connected after setModel, because setting a model gives the view a new selection model; an
    // earlier connection would watch the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT rowSelectionChanged(selectedRow()); });
}

CListViewVirtualOwner::~CListViewVirtualOwner() = default;

void CListViewVirtualOwner::insertListColumn(int index, const QString& title, int width)
{
    m_model->insertTitle(index, title);
    // The same clamp as in insertTitle, so the width goes to the section that was actually
    // created.
    horizontalHeader()->resizeSection(std::clamp(index, 0, listColumnCount() - 1), width);
}

void CListViewVirtualOwner::insertListColumns(std::initializer_list<std::pair<int, int>> columns)
{
    for (const auto& [title, width] : columns) {
        // Each column is appended at the current count, so the columns keep the order given; the
        // title's string id is looked up in the current language.
        insertListColumn(listColumnCount(), UiResources::instance().text(title), width);
    }
}

int CListViewVirtualOwner::listColumnCount() const
{
    return m_model->columnCount({});
}

void CListViewVirtualOwner::fitColumn(int column, const QStringList& texts)
{
    // Cells and titles are drawn centred; a few pixels either side keep them off the grid lines.
    constexpr int margin = 12;
    QHeaderView* header = horizontalHeader();
    // The column starts from its current width, so it only grows; for example, a 60-pixel column
    // and a 70-pixel text give 82.
    int width = header->sectionSize(column);
    width = std::max(width, header->fontMetrics().horizontalAdvance(
                                m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())
                                + margin);
    // Cell texts are measured with the list's font, while the title above is measured with the
    // header's font.
    for (const QString& text : texts)
        width = std::max(width, fontMetrics().horizontalAdvance(text) + margin);
    header->resizeSection(column, width);
}

void CListViewVirtualOwner::setItemCount(int count)
{
    m_model->setRows(count);
    // Emitted directly so that listeners learn of the cleared selection after each load.
    Q_EMIT rowSelectionChanged(-1);
}

QString CListViewVirtualOwner::cellToolTip(int, int) const
{
    return {};
}

int CListViewVirtualOwner::itemCount() const
{
    return m_model->rows();
}

int CListViewVirtualOwner::selectedRow() const
{
    const QList<int> rows = selectedRows();
    // The rows are sorted, so the first one is the lowest selected row.
    return rows.isEmpty() ? -1 : rows.first();
}

void CListViewVirtualOwner::allowSeveralRows()
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QList<int> CListViewVirtualOwner::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    // Sorted because the selection model lists rows in selection order, not row order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CListViewVirtualOwner::selectRow(int row)
{
    QTableView::selectRow(row);
}

int CListViewVirtualOwner::visibleRowCount() const
{
    // Integer division counts no partly visible row; for example, 100 pixels hold 5 rows of 18.
    return std::max(0, viewport()->height() / kRowHeight);
}
