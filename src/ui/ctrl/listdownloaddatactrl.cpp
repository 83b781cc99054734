/*
 * Supplies the download list's cells from the page's rows. Each column maps to one DownloadListRow
 * field. The state column shows the queue note when one is set, otherwise the catalogue status
 * turned into text through the code tables and the interface strings. Only that column has a
 * tooltip.
 */
#include "ui/ctrl/listdownloaddatactrl.h"

#include "ui/ctrl/codetables.h"
#include "ui/kui/uiresources.h"

namespace {

constexpr int kStateTitle = 4870;

} // namespace

CListDownLoadDataCtrl::CListDownLoadDataCtrl(QWidget* parent)
    : CListViewVirtualOwner(parent)
{
}

void CListDownLoadDataCtrl::insertDefaultColumns()
{
    // The state column takes its room from the others, so that the rows still show without a horizontal
    // scroll bar.
    insertListColumns(
        {{3020, 160}, {3021, 85}, {3022, 140}, {3023, 110}, {3025, 140}, {1041, 85}, {kStateTitle, 165}});
}

QString CListDownLoadDataCtrl::cellText(int row, int column) const
{
    // A null row list or a row outside it gives an empty cell instead of reading past the page's
    // list.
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
    case kStateColumn:
        return r.queueNote.isEmpty() ? UiResources::instance().text(CodeTables::recordingStatus(r.status))
                                     : r.queueNote;
    default:
        break;
    }
    return {};
}

QString CListDownLoadDataCtrl::cellToolTip(int row, int column) const
{
    if (column != kStateColumn || !m_rows || row < 0 || row >= m_rows->size())
        return {};
    // An empty note gives no tooltip, because the model turns an empty tip into no value.
    return m_rows->at(row).queueNote;
}
