#pragma once

#include "ui/ctrl/pagernotify.h"
#include "ui/pages/listquerythread.h"

#include <QtGlobal>

#include <functional>

class CListViewVirtualOwner;
class CPagerCtrlEx;
class CSearchEdit;
class LayoutView;
class Prompter;

// The part the download and expert-report pages share: the two search-time fields, the list with its
// pager, and the list query on the page's own thread. A search asks for page 1 and the pager for the
// others, one query at a time; a failed query shows the page's warning, and paging works again after
// it. A reset empties the fields, the list and the pager and drops rows still on their way.
class RemoteListPaging : private CPagerNotify
{
public:
    struct Items
    {
        int startTime;
        int endTime;
        int list;
        int pager;
        int queryFailed; // the warning of a failed query
    };
    struct Page
    {
        // Made on the GUI thread with the page's filters; loads one page (from 1) of the list object on
        // the query thread: 1 or 0.
        std::function<ListQueryThread::Query(int page)> query;
        // After page 1 has loaded: the number of pages the service's total fills.
        std::function<int()> pageCount;
        // After any page has loaded: the page shows its rows.
        std::function<void()> show;
    };

    // Puts the fields and the pager into the view and the list into its area; context: the page.
    RemoteListPaging(QObject* context, LayoutView& view, const Items& items, CListViewVirtualOwner* list,
                     Prompter& prompter, Page page);

    // The times of the search fields (seconds since 1970, local time; 0 for an empty field).
    qint64 fromTime() const;
    qint64 toTime() const;
    // Deselects the row and loads page 1 unless a query runs.
    void search();
    void reset();
    bool isQueryRunning() const { return m_query.isRunning(); }
    CPagerCtrlEx& pager() const { return *m_pager; }

private:
    bool OnPageChanged(int page, int pagerId) override;
    void load(int page);
    void loaded(int result, int page);
    void showPageCount(int pageCount);

    Prompter& m_prompter;
    Items m_items;
    Page m_page;
    CSearchEdit* m_from;
    CSearchEdit* m_to;
    CListViewVirtualOwner* m_list;
    CPagerCtrlEx* m_pager;
    ListQueryThread m_query;
};
