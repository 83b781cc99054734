#pragma once

#include "ui/ctrl/listrows.h"
#include "ui/ctrl/listviewvirtualowner.h"

// The download list: the recordings held by the service. The page owns the rows and hands the list a
// reference to them; the list reads them when it paints.
class CListDownLoadDataCtrl : public CListViewVirtualOwner
{
    Q_OBJECT
public:
    explicit CListDownLoadDataCtrl(QWidget* parent = nullptr);

    // The page's rows (may be null); call setItemCount after each load.
    void setRows(const QList<DownloadListRow>* rows) { m_rows = rows; }
    // Inserts the list's columns with their titles in the current language and widths.
    void insertDefaultColumns();

    QString cellText(int row, int column) const override;
    // The state column's note whole: a reason may be longer than the column.
    QString cellToolTip(int row, int column) const override;

    static constexpr int kStateColumn = 6;

private:
    const QList<DownloadListRow>* m_rows = nullptr;
};
