#pragma once

#include "core/data/reportinfolist.h"
#include "ui/ctrl/listrows.h"
#include "ui/main/mainpage.h"
#include "ui/pages/remotelistpaging.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class CListExpertReportCtrl;
class CNameEdit;
class CPagerCtrlEx;
class CTelEdit;
class LayoutView;
class Prompter;

// The "专家评估" page (layout 172): pages through the expert reports written for the logged-in user,
// filtered by time, state and (for trial and organisation accounts) name and telephone, opens one
// in the report dialog and saves several as PDF files in one go. The list query runs on the page's query thread and
// reports back on the GUI thread.
class CPageReport : public QWidget, public MainPage
{
    Q_OBJECT
public:
    enum Item : int
    {
        StartTime = 12302,
        EndTime = 12304,
        NameLabel = 12316,
        Name = 12315,
        PhoneLabel = 12314,
        Phone = 12312,
        Unviewed = 12307,
        Viewed = 12308,
        Search = 12309,
        Details = 12377,
        ExportPdf = 12378,
        Pager = 12310,
        List = 12313,
    };

    // Shows one report modally over parent; false when it could not be shown (the fetch failed or the
    // user stopped it).
    using ReportDialog = std::function<bool(QWidget* parent, const ReportInformation& report)>;

    // prompter: the page's warning boxes and its fields' warnings.
    explicit CPageReport(Prompter& prompter, QWidget* parent = nullptr);
    ~CPageReport() override;

    // The folder the selected reports are saved into; empty when the user chose none.
    using FolderChooser = std::function<QString(QWidget* parent)>;

    // The report document dialog that "查看详情" opens.
    void setReportDialog(ReportDialog dialog) { m_reportDialog = std::move(dialog); }
    // Replaces the folder dialog of "导出PDF".
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

    // MainPage: a login searches, a logout resets the page; the filters follow the user's type.
    void reload() override { search(); }
    void userChanged() override { updateFilterVisibility(); }
    void clear() override;

    // The search button: the times, the state boxes and the filters, then page 1.
    void search();
    // Name and telephone filters only for trial (1) and organisation (3) accounts.
    void updateFilterVisibility();
    // "查看详情": opens the selected report; its row then reads "已查看".
    void showDetails();
    // "导出PDF": saves the selected reports as PDF files into a chosen folder, with progress and a summary.
    void exportSelected();
    // The state selection the service is asked for: "1" first for viewed, "1" second for unviewed.
    QString stateSelection() const;

    LayoutView& view() const { return *m_view; }
    CListExpertReportCtrl& list() const { return *m_list; }
    CPagerCtrlEx& pager() const { return m_paging.pager(); }
    bool isQueryRunning() const { return m_paging.isQueryRunning(); }
    // The reports of the shown page.
    const std::vector<ReportInformation>& reports() const { return m_shown; }

private:
    struct Filters
    {
        qint64 from = 0;
        qint64 to = 0;
        QString states;
        QString name;
        QString phone;
    };

    void onItemClicked(int id);
    void onRowSelected();
    // Rows of reports the service has marked viewed: they read "已查看" until the next query.
    void markViewed(const QStringList& dataIds);
    ListQueryThread::Query pageQuery(int page);
    void showRows();

    Prompter& m_prompter;
    LayoutView* m_view;
    CNameEdit* m_name;
    CTelEdit* m_phone;
    CListExpertReportCtrl* m_list;
    ReportDialog m_reportDialog;
    FolderChooser m_folderChooser;

    // The query thread's: the page reads it only in the query's result.
    ReportInfoList m_reports;
    // What the last search asked for; handed to each query when it starts.
    Filters m_filters;
    std::vector<ReportInformation> m_shown;
    QList<ReportListRow> m_rows;

    RemoteListPaging m_paging; // last: its query thread ends before the list it writes goes
};
