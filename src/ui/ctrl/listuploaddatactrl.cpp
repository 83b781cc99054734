#include "ui/ctrl/listuploaddatactrl.h"

#include "ui/ctrl/codetables.h"
#include "ui/kui/uiresources.h"

CListUpLoadDataCtrl::CListUpLoadDataCtrl(QWidget* parent)
    : CListViewVirtualOwner(parent)
{
    // Several recordings can be uploaded with one command, one after another.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CListUpLoadDataCtrl::insertDefaultColumns()
{
    insertListColumns({{3020, 200}, {3021, 100}, {3022, 155}, {3023, 145}, {3024, 125}, {1041, 135}});
}

QString CListUpLoadDataCtrl::cellText(int row, int column) const
{
    if (!m_rows || row < 0 || row >= m_rows->size())
        return {};
    const UploadListRow& r = m_rows->at(row);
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
        return r.queueNote.isEmpty() ? UiResources::instance().text(CodeTables::recordingStatus(r.status))
                                     : r.queueNote;
    case 5:
        return r.name;
    default:
        break;
    }
    return {};
}
