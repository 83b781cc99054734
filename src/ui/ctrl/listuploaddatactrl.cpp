#include "ui/ctrl/listuploaddatactrl.h"

#include "ui/ctrl/codetables.h"
#include "ui/ctrl/qualitycell.h"
#include "ui/kui/uiresources.h"

namespace {

constexpr int kQualityTitle = 4710;

QString text(int id)
{
    return UiResources::instance().text(id);
}

} // namespace

CListUpLoadDataCtrl::CListUpLoadDataCtrl(QWidget* parent)
    : CListViewVirtualOwner(parent)
{
    // Several recordings can be uploaded with one command, one after another.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CListUpLoadDataCtrl::insertDefaultColumns()
{
    // The quality column takes its room from the others, so that the fourteen rows of a page still show
    // without a horizontal scroll bar: the file names are 19 characters, and the titles still fit.
    insertListColumns(
        {{3020, 170}, {3021, 100}, {3022, 155}, {3023, 120}, {3024, 100}, {1041, 120}, {kQualityTitle, 120}});
}

const UploadQualityCell* CListUpLoadDataCtrl::qualityCell(int row) const
{
    if (!m_qualities || row < 0 || row >= m_qualities->size())
        return nullptr;
    return &m_qualities->at(row);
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
        return r.queueNote.isEmpty() ? text(CodeTables::recordingStatus(r.status)) : r.queueNote;
    case 5:
        return r.name;
    case kQualityColumn: {
        const UploadQualityCell* cell = qualityCell(row);
        return cell ? QualityCell::text(*cell) : QString();
    }
    default:
        break;
    }
    return {};
}

QString CListUpLoadDataCtrl::cellToolTip(int row, int column) const
{
    const UploadQualityCell* cell =
        column == kQualityColumn && m_rows && row < m_rows->size() ? qualityCell(row) : nullptr;
    return cell ? QualityCell::toolTip(*cell) : QString();
}
