#pragma once

#include "core/data/datafileinformation.h"
#include "ui/ctrl/listrows.h"

#include <QList>
#include <QMultiHash>
#include <QWidget>

class QLineEdit;
class QTimer;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// The ECG tab's library: the user's stored recordings (subject, start, duration, upload state and the
// signal quality once known), newest first as given, narrowed by a name or date typed in the field
// above. Enter or a double click on a row (or Enter in the field, for the first row left) asks to
// open it. The columns fit the panel's width: the name is cut short first, then the upload state and
// the duration are folded away (the name's tooltip still gives them) until the panel is widened.
class CRecordingLibraryPanel : public QWidget
{
    Q_OBJECT

public:
    enum Column : int
    {
        Subject,
        Start,
        Duration,
        Upload,
        Quality,
        ColumnCount
    };

    explicit CRecordingLibraryPanel(QWidget* parent = nullptr);

    void setRecords(const QList<DataFileInformation>& records);
    // Says in the filter field that the catalogue could not be read.
    void showUnreadable(const QString& message);
    // What the local analysis found of the stored recording at path, shown in its row.
    void setQuality(const QString& path, const UploadQualityCell& cell);
    // The rows left by the filter; the path of one of them.
    int visibleRows() const;
    QString pathAt(int visibleRow) const;
    // The subject's name of a stored recording; empty when the library does not hold it.
    QString subjectOf(const QString& path) const;

    QLineEdit* filterField() const { return m_filter; }
    QTableView* list() const { return m_list; }

Q_SIGNALS:
    void openRequested(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openRow(int visibleRow);
    void fitColumns();

    QLineEdit* m_filter;
    QTableView* m_list;
    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_shown;
    // The model's rows of each path: a library of thousands is given its quality row by row.
    QMultiHash<QString, int> m_rowsOfPath;
    // Fits the columns once, after a run of changes to the rows.
    QTimer* m_fitLater;
};
