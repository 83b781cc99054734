/*
 * Pages through the expert reports with RemoteListPaging. search() freezes the time, state, name
 * and telephone filters into m_filters; pageQuery turns them into a closure that fills m_reports,
 * and the paging object's two other callbacks read the page count and copy the records into
 * m_shown. showRows builds m_rows from m_shown, and the list control reads m_rows through a
 * pointer. The selection enables Details (exactly one row) and ExportPdf (one or more). Opening or
 * exporting reports marks their rows viewed in place, matched by data identifier.
 */
#include "ui/pages/pagereport.h"

#include "core/common/log.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/data/userinformation.h"
#include "ui/ctrl/listexpertreportctrl.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/teledit.h"
#include "ui/kui/layoutview.h"
#include "ui/pages/areaoverlay.h"
#include "ui/pages/listpageparts.h"
#include "ui/report/reportbatchrun.h"
#include "ui/report/reportbatchsummarydlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int kLayout = 172;
constexpr int kQueryFailed = 4026;
constexpr int kNameLength = 15;
constexpr int kViewed = 6;
constexpr int kChooseFolder = 4771;
// Account types that serve other people and so look for them by name and telephone.
constexpr int kTrialAccount = 1;
constexpr int kOrganisationAccount = 3;

// Builds the display row the list control reads from one report. The duration is formatted through
// ListPageParts::durationText; times, state and name are copied as they are. markViewed calls this
// again after changing a state, so the row stays in step with m_shown.
ReportListRow listRow(const ReportInformation& report)
{
    ReportListRow row;
    row.state = report.reportState;
    row.fileName = report.fileName;
    row.startTime = report.startTime;
    row.duration = ListPageParts::durationText(report.duration);
    row.uploadTime = report.uploadTime;
    row.releaseTime = report.reportTime;
    row.name = report.name;
    return row;
}

// Default folder chooser. It starts in the documents folder, or in the home folder when that
// location is empty or not a directory. It returns the dialog's result, which is an empty string
// when the user cancels.
QString chooseFolder(QWidget* parent)
{
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = QDir::homePath();
    }
    return QFileDialog::getExistingDirectory(parent, UiText::text(kChooseFolder), start);
}

} // namespace

CPageReport::CPageReport(Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , m_prompter(prompter)
    , m_view(ListPageParts::addPageView(*this, kLayout))
    , m_name(new CNameEdit(&prompter))
    , m_phone(new CTelEdit(&prompter))
    , m_list(new CListExpertReportCtrl)
    , m_folderChooser(chooseFolder)
    , m_paging(this, *m_view, {StartTime, EndTime, List, Pager, kQueryFailed}, m_list, prompter,
               {[this](int page) { return pageQuery(page); },
                [this] {
                    // Runs with a query's result, when m_reports holds the page just fetched. The
                    // page count is recomputed from that result before it is handed to the paging
                    // object.
                    m_reports.updatePageCount();
                    return m_reports.pageCount();
                },
                [this] {
                    // Copies the fetched records into m_shown, so a later query that writes
                    // m_reports does not change the rows the user sees and selects.
                    m_shown = m_reports.records();
                    showRows();
                }})
{
    // The name filter accepts at most 15 characters.
    m_name->setMaxLength(kNameLength);
    AreaOverlay::place(*m_view, Name, m_name);
    AreaOverlay::place(*m_view, Phone, m_phone);
    m_list->insertDefaultColumns();
    // The list draws from m_rows by pointer. Code that changes m_rows must then call setItemCount
    // or repaint the viewport.
    m_list->setRows(&m_rows);
    // Several rows may be selected: export takes all of them, while Details needs exactly one.
    m_list->allowSeveralRows();

    // Both state boxes start checked, so the first search asks for "11" (viewed and unviewed) and
    // Search starts enabled.
    m_view->setItemCheck(Unviewed, true);
    m_view->setItemCheck(Viewed, true);
    m_view->enableItem(Details, false);
    m_view->enableItem(ExportPdf, false);
    updateFilterVisibility();
    connect(m_view, &LayoutView::itemClicked, this, &CPageReport::onItemClicked);
    connect(m_list, &CListViewVirtualOwner::rowSelectionChanged, this, &CPageReport::onRowSelected);
}

CPageReport::~CPageReport() = default;

void CPageReport::onItemClicked(int id)
{
    switch (id) {
    case Search:
        search();
        break;
    case Details:
        showDetails();
        break;
    case ExportPdf:
        exportSelected();
        break;
    case Unviewed:
    case Viewed:
        // Search stays enabled only while at least one state box is checked; with neither checked,
        // the selection would be "00".
        m_view->enableItem(Search, m_view->itemCheck(Unviewed) || m_view->itemCheck(Viewed));
        break;
    default:
        break;
    }
}

void CPageReport::updateFilterVisibility()
{
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    // With no current user the type is 0, which hides the name and telephone filters.
    const int type = user ? user->userType() : 0;
    const bool visible = type == kTrialAccount || type == kOrganisationAccount;
    // Hides or shows the layout items here; the edit widgets placed over the areas are switched
    // separately below.
    for (int id : {NameLabel, Name, PhoneLabel, Phone})
        m_view->showItem(id, visible);
    m_name->setVisible(visible);
    m_phone->setVisible(visible);
}

QString CPageReport::stateSelection() const
{
    const auto flag = [this](int id) { return m_view->itemCheck(id) ? QLatin1Char('1') : QLatin1Char('0'); };
    // Viewed comes first, then Unviewed: both checked gives "11", only viewed gives "10", only
    // unviewed gives "01".
    return QString(flag(Viewed)) + flag(Unviewed);
}

void CPageReport::search()
{
    // The snapshot is taken only here. Turning pages reuses these filters even if the fields were
    // edited afterwards, until the next search.
    m_filters.from = m_paging.fromTime();
    m_filters.to = m_paging.toTime();
    m_filters.states = stateSelection();
    m_filters.name = m_name->readText();
    m_filters.phone = m_phone->readText();
    m_paging.search();
}

ListQueryThread::Query CPageReport::pageQuery(int page)
{
    // The filters are captured by value, so the closure never reads the page's widgets. Every
    // filter is set on m_reports before each fetch, so no value from an earlier search carries
    // over.
    return [this, page, filters = m_filters] {
        m_reports.setTimes(filters.from, filters.to);
        m_reports.setStateFilter(filters.states);
        m_reports.setNameFilter(filters.name);
        m_reports.setPhoneFilter(filters.phone);
        return m_reports.GetExpertReportQueryData(page);
    };
}

void CPageReport::showRows()
{
    // Rebuilds every row from m_shown; setItemCount then gives the list its new size.
    m_rows.clear();
    for (const ReportInformation& report : m_shown)
        m_rows.append(listRow(report));
    m_list->setItemCount(int(m_rows.size()));
}

void CPageReport::onRowSelected()
{
    // One report opens; any number is saved.
    const qsizetype selected = m_list->selectedRows().size();
    m_view->enableItem(Details, selected == 1);
    m_view->enableItem(ExportPdf, selected > 0);
}

void CPageReport::showDetails()
{
    // Does nothing when no row is selected or the index lies beyond the shown reports.
    const int row = m_list->selectedRow();
    if (row < 0 || row >= int(m_shown.size()))
        return;
    if (!m_reportDialog) {
        MLOG_DEBUG(QStringLiteral("没有报告窗口,不能查看报告"));
        return;
    }
    // When the dialog reports that the report was not shown, the row keeps its state.
    if (!m_reportDialog(window(), m_shown.at(size_t(row))))
        return;
    // The row reads "已查看" at once, without asking the service again; the next query brings the
    // service's own state. A report that was never shown was not viewed.
    markViewed({m_shown.at(size_t(row)).dataId});
}

void CPageReport::markViewed(const QStringList& dataIds)
{
    // By identifier: a list query may have replaced the rows while the reports were fetched.
    for (size_t row = 0; row < m_shown.size(); ++row) {
        // Each shown row whose identifier is listed gets state kViewed and a rebuilt display row.
        // Identifiers not on the shown page are ignored.
        if (dataIds.contains(m_shown[row].dataId)) {
            m_shown[row].reportState = kViewed;
            m_rows[qsizetype(row)] = listRow(m_shown[row]);
        }
    }
    // Only a repaint is needed, because the number of rows has not changed.
    m_list->viewport()->update();
}

void CPageReport::exportSelected()
{
    std::vector<ReportInformation> reports;
    for (int row : m_list->selectedRows()) {
        // Selected indices beyond m_shown are skipped.
        if (row < int(m_shown.size())) {
            reports.push_back(m_shown.at(size_t(row)));
        }
    }
    // Nothing happens without a selected report or a folder chooser.
    if (reports.empty() || !m_folderChooser) {
        return;
    }
    const QString folder = m_folderChooser(window());
    if (folder.isEmpty()) {
        return;
    }
    // The outcomes list each report together with whether it was written; only written ones are
    // marked viewed below.
    const std::vector<ReportBatch::Outcome> outcomes = ReportBatchRun::run(this, std::move(reports), folder);
    // Fetching a report's figures marks it viewed on the service, as opening it does.
    QStringList fetched;
    for (const ReportBatch::Outcome& outcome : outcomes) {
        if (outcome.written) {
            fetched.append(outcome.report.dataId);
        }
    }
    markViewed(fetched);
    // The summary opens modally only after the rows are marked, so the list already shows the new
    // states behind it.
    CReportBatchSummaryDlg summary(folder, outcomes, window());
    summary.runModal();
}

void CPageReport::clear()
{
    // Resets the page for a logout. It resets the paging, empties both row lists and the two
    // filter fields, and disables the selection buttons. It then sets the filter visibility for
    // whichever user is now current.
    m_paging.reset();
    m_rows.clear();
    m_shown.clear();
    m_name->setFieldText(QString());
    m_phone->setFieldText(QString());
    m_view->enableItem(Details, false);
    m_view->enableItem(ExportPdf, false);
    updateFilterVisibility();
}
