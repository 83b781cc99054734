#include "ui/ctrl/listexpertreportctrl.h"

#include "ui/ctrl/codetables.h"
#include "ui/kui/uiresources.h"

CListExpertReportCtrl::CListExpertReportCtrl(QWidget* parent)
    : CListViewVirtualOwner(parent)
{
}

void CListExpertReportCtrl::insertDefaultColumns()
{
    // The file-name column is there for the page, not shown: at any width of a few pixels it shows
    // slivers of digits beside the state.
    insertListColumns({{3026, 60}, {3020, 5}, {3022, 155}, {3023, 130}, {3025, 155}, {3027, 155}, {1041, 130}});
    setColumnHidden(1, true);
    // 60 pixels hold the Chinese states; the English ones ("Unviewed") are longer.
    QStringList states;
    for (int code : {5, 6, 7})
        states.append(UiResources::instance().text(CodeTables::reportState(code)));
    fitColumn(0, states);
}

QString CListExpertReportCtrl::cellText(int row, int column) const
{
    if (!m_rows || row < 0 || row >= m_rows->size())
        return {};
    const ReportListRow& r = m_rows->at(row);
    switch (column) {
    case 0:
        return UiResources::instance().text(CodeTables::reportState(r.state));
    case 1:
        return r.fileName;
    case 2:
        return r.startTime;
    case 3:
        return r.duration;
    case 4:
        return r.uploadTime;
    case 5:
        return r.releaseTime;
    case 6:
        return r.name;
    default:
        break;
    }
    return {};
}
