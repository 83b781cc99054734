#pragma once

#include "ui/ctrl/listrows.h"
#include "ui/ctrl/listviewvirtualowner.h"

// The upload list: the local catalogue's recordings. The page owns the rows and hands the list a
// reference to them; the list reads them when it paints. The quality column reads cells of its own,
// held by the page's quality column (UploadQualityColumn), row for row.
class CListUpLoadDataCtrl : public CListViewVirtualOwner
{
    Q_OBJECT
public:
    static constexpr int kQualityColumn = 6;

    explicit CListUpLoadDataCtrl(QWidget* parent = nullptr);

    // The page's rows (may be null); call setItemCount after each load.
    void setRows(const QList<UploadListRow>* rows) { m_rows = rows; }
    // The quality cells of the same rows (may be null or shorter: empty cells).
    void setQualityCells(const QList<UploadQualityCell>* cells) { m_qualities = cells; }
    // Inserts the list's columns with their titles in the current language and widths.
    void insertDefaultColumns();

    QString cellText(int row, int column) const override;
    QString cellToolTip(int row, int column) const override;

private:
    const UploadQualityCell* qualityCell(int row) const;

    const QList<UploadListRow>* m_rows = nullptr;
    const QList<UploadQualityCell>* m_qualities = nullptr;
};
