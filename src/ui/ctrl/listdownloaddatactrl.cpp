#include "ui/ctrl/listdownloaddatactrl.h"

CListDownLoadDataCtrl::CListDownLoadDataCtrl(QWidget* parent)
    : CListViewVirtualOwner(parent)
{
}

void CListDownLoadDataCtrl::insertDefaultColumns()
{
    insertListColumns({{3020, 190}, {3021, 100}, {3022, 155}, {3023, 165}, {3025, 155}, {1041, 125}});
}

QString CListDownLoadDataCtrl::cellText(int row, int column) const
{
    if (!m_rows || row < 0 || row >= m_rows->size())
        return {};
    const DownloadListRow& r = m_rows->at(row);
    switch (column) {
    case 0:
        return r.fileName;
    case 1:
        return r.fileSize;
    case 2:
        return r.startTime;
    case 3:
        return r.duration;
    case 4:
        return r.uploadTime;
    case 5:
        return r.name;
    default:
        break;
    }
    return {};
}
