/*
 * Lists stored recordings in a standard item model seen through a case-insensitive filter proxy
 * driven by the filter field. Each row keeps its file path in the Subject cell, and m_rowsOfPath
 * maps a path to its source rows, so setQuality and subjectOf bypass the proxy, while pathAt turns
 * a visible proxy row back into a path. Enter in the field or activation of a row emits
 * openRequested with that path. Loading rows, resizing and quality updates all restart a
 * zero-delay single-shot timer, and fitColumns then folds Upload, then Duration, while the columns
 * are wider than the list.
 */
#include "recordinglibrarypanel.h"

#include "core/common/durationtext.h"
#include "ui/ctrl/codetables.h"
#include "ui/ctrl/qualitycell.h"
#include "ui/kui/uiresources.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr int FilterHint = 4801;
constexpr int FirstColumnTitle = 4802;
constexpr int DayWord = 3016;
// Where a row keeps its path, and the text the filter searches (the subject's name and the start).
constexpr int PathRole = Qt::UserRole + 1;
// Name and start are joined by a newline, which the line edit cannot type, so a typed string
// matches inside one of them, never across both.
constexpr int FilterRole = Qt::UserRole + 2;
// A name cut to fewer pixels than this is no longer recognised.
constexpr int MinSubjectWidth = 80;
// What is folded away, in turn, while the columns do not fit.
constexpr std::array<int, 2> FoldOrder = {CRecordingLibraryPanel::Upload, CRecordingLibraryPanel::Duration};

QString text(int id)
{
    return UiResources::instance().text(id);
}

} // namespace

CRecordingLibraryPanel::CRecordingLibraryPanel(QWidget* parent)
    : QWidget(parent)
    , m_filter(new QLineEdit(this))
    , m_list(new QTableView(this))
    , m_model(new QStandardItemModel(0, ColumnCount, this))
    , m_shown(new QSortFilterProxyModel(this))
    , m_fitLater(new QTimer(this))
{
    setObjectName(QStringLiteral("ecgLibrary"));
    m_filter->setObjectName(QStringLiteral("ecgLibraryFilter"));
    m_filter->setPlaceholderText(text(FilterHint));
    m_filter->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("ecgLibraryList"));
    // Titles come from consecutive text ids, one per column from FirstColumnTitle on.
    for (int column = 0; column < ColumnCount; ++column) {
        m_model->setHeaderData(column, Qt::Horizontal, text(FirstColumnTitle + column));
    }
    m_shown->setSourceModel(m_model);
    m_shown->setFilterRole(FilterRole);
    // Only the Subject cell's FilterRole text is searched, not the shown cells.
    m_shown->setFilterKeyColumn(Subject);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_shown);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 8);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Subject takes whatever width is left; fitColumns sizes the other columns.
    m_list->horizontalHeader()->setSectionResizeMode(Subject, QHeaderView::Stretch);
    m_list->setWordWrap(false);
    // Restarting a running single-shot timer resets it, so several requests in one pass of the
    // event loop lead to a single fitColumns.
    m_fitLater->setSingleShot(true);
    connect(m_fitLater, &QTimer::timeout, this, &CRecordingLibraryPanel::fitColumns);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);

    connect(m_filter, &QLineEdit::textChanged, m_shown, &QSortFilterProxyModel::setFilterFixedString);
    // Enter in the field opens the row chosen in the list, or the first one the filter left.
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        const QModelIndex current = m_list->currentIndex();
        // Row 0 of the proxy is the first row the filter left; with none left, pathAt is empty and
        // openRow does nothing.
        openRow(current.isValid() ? current.row() : 0);
    });
    // Activation is Enter on a row and a double click (the platform's own gesture).
    connect(m_list, &QTableView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
}

void CRecordingLibraryPanel::setRecords(const QList<DataFileInformation>& records)
{
    // Restores the hint that showUnreadable may have replaced.
    m_filter->setPlaceholderText(text(FilterHint));
    // Model and path map are cleared together so that the stored row numbers stay true.
    m_model->removeRows(0, m_model->rowCount());
    m_rowsOfPath.clear();
    const QString dayWord = text(DayWord);
    for (const DataFileInformation& record : records) {
        QList<QStandardItem*> row;
        row.append(new QStandardItem(record.m_personName));
        row.append(new QStandardItem(record.m_startTime));
        row.append(new QStandardItem(DurationText::withDays(record.m_duration, dayWord)));
        row.append(new QStandardItem(text(CodeTables::recordingStatus(record.m_status))));
        // The Quality cell stays empty until setQuality fills it.
        row.append(new QStandardItem());
        row[Subject]->setData(record.m_localPath, PathRole);
        row[Subject]->setData(record.m_personName + QLatin1Char('\n') + record.m_startTime, FilterRole);
        // The whole row, for a name cut short and columns folded away.
        QStringList whole{record.m_personName};
        for (int column : {Start, Duration, Upload}) {
            whole.append(m_model->headerData(column, Qt::Horizontal).toString() + QStringLiteral("  ")
                         + row[column]->text());
        }
        row[Subject]->setToolTip(whole.join(QLatin1Char('\n')));
        row[Start]->setToolTip(record.m_localPath);
        // rowCount before the append is the new row's index: the third record is stored as row 2;
        // filtering never changes these source rows.
        m_rowsOfPath.insert(record.m_localPath, m_model->rowCount());
        m_model->appendRow(row);
    }
    m_fitLater->start(0);
}

void CRecordingLibraryPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_fitLater->start(0);
}

void CRecordingLibraryPanel::fitColumns()
{
    QHeaderView* header = m_list->horizontalHeader();
    // Public there, protected in the table view.
    const QAbstractItemView& cells = *m_list;
    std::array<int, ColumnCount> needed{};
    int width = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        // A folded column has no width to go by.
        m_list->setColumnHidden(column, false);
        // The Subject need is capped at MinSubjectWidth, so a long name never forces columns away;
        // the stretch gives it the rest.
        needed[column] = std::max(cells.sizeHintForColumn(column), header->sectionSizeHint(column));
        if (column == Subject) {
            needed[column] = std::min(needed[column], MinSubjectWidth);
        }
        width += needed[column];
    }
    // Example: needs of 80, 120, 70, 90 and 60 make 420 against a 350-pixel viewport; dropping
    // Upload leaves 330, which fits, so Duration stays.
    for (int column : FoldOrder) {
        if (width <= m_list->viewport()->width()) {
            break;
        }
        width -= needed[column];
        m_list->setColumnHidden(column, true);
    }
    // Subject is skipped as its width comes from the stretch.
    for (int column = Subject + 1; column < ColumnCount; ++column) {
        header->resizeSection(column, needed[column]);
    }
}

// A placeholder is drawn only while the field is empty.
void CRecordingLibraryPanel::showUnreadable(const QString& message)
{
    m_filter->setPlaceholderText(message);
}

void CRecordingLibraryPanel::setQuality(const QString& path, const UploadQualityCell& cell)
{
    // Every row with that path is updated; an unknown path changes nothing, yet the columns are
    // still refitted for the new text widths.
    for (const int row : m_rowsOfPath.values(path)) {
        QStandardItem* quality = m_model->item(row, Quality);
        quality->setText(QualityCell::text(cell));
        quality->setToolTip(QualityCell::toolTip(cell));
    }
    m_fitLater->start(0);
}

int CRecordingLibraryPanel::visibleRows() const
{
    // Counts only the rows the filter left.
    return m_shown->rowCount();
}

QString CRecordingLibraryPanel::pathAt(int visibleRow) const
{
    // A row outside the proxy gives an invalid index whose data converts to an empty string.
    return m_shown->index(visibleRow, Subject).data(PathRole).toString();
}

QString CRecordingLibraryPanel::subjectOf(const QString& path) const
{
    const auto found = m_rowsOfPath.constFind(path);
    // With several rows for a path, constFind returns one of them; an unknown path gives an empty
    // string.
    return found != m_rowsOfPath.cend() ? m_model->item(*found, Subject)->text() : QString();
}

void CRecordingLibraryPanel::openRow(int visibleRow)
{
    const QString path = pathAt(visibleRow);
    // An empty path means there is no row there, so nothing is asked to open.
    if (!path.isEmpty()) {
        Q_EMIT openRequested(path);
    }
}
