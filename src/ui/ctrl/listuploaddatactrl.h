#pragma once

#include "ui/ctrl/listrows.h"
#include "ui/ctrl/listviewvirtualowner.h"

// The upload list: the local catalogue's recordings. The page owns the rows and hands the list a
// reference to them; the list reads them when it paints.
class CListUpLoadDataCtrl : public CListViewVirtualOwner
{
    Q_OBJECT
public:
    explicit CListUpLoadDataCtrl(QWidget* parent = nullptr);

    // The page's rows (may be null); call setItemCount after each load.
    void setRows(const QList<UploadListRow>* rows) { m_rows = rows; }
    // Inserts the list's columns with their titles in the current language and widths.
    void insertDefaultColumns();

    QString cellText(int row, int column) const override;

private:
    const QList<UploadListRow>* m_rows = nullptr;
};
