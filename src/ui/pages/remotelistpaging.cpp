/*
 * Shared paging of a remote list: two search-time fields, a pager and a ListQueryThread, all built
 * in the constructor. search() and the pager both reach load(), which starts the page's query and
 * hands its result to loaded(). loaded() warns on failure; otherwise it sets the page count, but
 * only after page 1, and then lets the page show its rows. reset() empties the fields, the list
 * and the pager, and drops the running query's result.
 */
#include "ui/pages/remotelistpaging.h"

#include "core/common/localtimetext.h"
#include "ui/ctrl/listviewvirtualowner.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/ctrl/searchedit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/areaoverlay.h"
#include "ui/pages/listpageparts.h"

namespace {

constexpr int kStartHint = 3014;
constexpr int kEndHint = 3015;

CSearchEdit* addSearchField(LayoutView& view, int id, int hintId, Prompter& prompter)
{
    QWidget* area = view.item(id);
    // The field's parent is the parent of the layout item with this id, or the view itself when
    // the layout has no such item.
    auto* field = new CSearchEdit(&prompter, area ? area->parentWidget() : &view);
    field->setHint(UiResources::instance().text(hintId));
    AreaOverlay::place(view, id, field);
    return field;
}

qint64 searchTime(const CSearchEdit& field)
{
    const QString text = field.readText();
    // An empty field gives 0, which the header treats as no time; any other text goes through
    // LocalTimeTextSeconds.
    return text.isEmpty() ? 0 : LocalTimeTextSeconds(text);
}

} // namespace

RemoteListPaging::RemoteListPaging(QObject* context, LayoutView& view, const Items& items, CListViewVirtualOwner* list,
                                   Prompter& prompter, Page page)
    : m_prompter(prompter)
    , m_items(items)
    , m_page(std::move(page))
    , m_from(addSearchField(view, items.startTime, kStartHint, prompter))
    , m_to(addSearchField(view, items.endTime, kEndHint, prompter))
    , m_list(list)
    , m_pager(new CPagerCtrlEx(items.pager))
    , m_query(context)
{
    view.hostWidget(items.list, m_list);
    m_pager->setNotify(this);
    view.hostWidget(items.pager, m_pager);
    showPageCount(0);
}

qint64 RemoteListPaging::fromTime() const
{
    return searchTime(*m_from);
}

qint64 RemoteListPaging::toTime() const
{
    return searchTime(*m_to);
}

void RemoteListPaging::search()
{
    m_list->clearSelection();
    load(1);
}

bool RemoteListPaging::OnPageChanged(int page, int pagerId)
{
    Q_UNUSED(pagerId);
    m_list->clearSelection();
    // While a query runs, the page change is refused with false and nothing loads.
    if (m_query.isRunning())
        return false;
    // The pager counts pages from 0 and the queries count from 1, so pager page 2 loads page 3.
    load(page + 1);
    return true;
}

void RemoteListPaging::load(int page)
{
    // The page is captured so that loaded() knows whether this was page 1.
    m_query.start(m_page.query(page), [this, page](int result) { loaded(result, page); });
}

void RemoteListPaging::loaded(int result, int page)
{
    // A query yields 1 on success; on failure only the warning shows, and the list and pager keep
    // what they showed.
    if (result != 1) {
        ListPageParts::warn(m_prompter, m_items.queryFailed);
        return;
    }
    // showPageCount also moves the pager back to its first page, so it runs only when page 1 is
    // loaded.
    if (page == 1)
        showPageCount(m_page.pageCount());
    m_page.show();
}

void RemoteListPaging::showPageCount(int pageCount)
{
    m_pager->setCurrentPage(0);
    // The pager's last page is 0-based: 5 pages give 4. No pages give 0 as well, so an empty list
    // still has one page.
    m_pager->setLastPage(pageCount > 0 ? pageCount - 1 : 0);
    m_pager->updateDisplay();
}

void RemoteListPaging::reset()
{
    m_from->setFieldText(QString());
    m_to->setFieldText(QString());
    m_list->setItemCount(0);
    showPageCount(0);
    // Rows still on their way belong to the user who has left.
    m_query.discard();
}
