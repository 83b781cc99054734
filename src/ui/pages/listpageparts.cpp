#include "ui/pages/listpageparts.h"

#include "core/common/localtimetext.h"
#include "core/common/prompter.h"
#include "render/ecg/wavelayout.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/ctrl/searchedit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/areaoverlay.h"

namespace ListPageParts {

namespace {

constexpr int kDayWord = 3016;

} // namespace

CSearchEdit* addSearchField(LayoutView& view, int id, int hintId, Prompter& prompter)
{
    QWidget* area = view.item(id);
    auto* field = new CSearchEdit(&prompter, area ? area->parentWidget() : &view);
    field->setHint(UiResources::instance().text(hintId));
    AreaOverlay::place(view, id, field);
    return field;
}

CPagerCtrlEx* addPager(LayoutView& view, int id, CPagerNotify* notify)
{
    auto* pager = new CPagerCtrlEx(id);
    pager->setNotify(notify);
    view.hostWidget(id, pager);
    showPageCount(*pager, 0);
    return pager;
}

qint64 searchTime(const COwnerEdit& field)
{
    const QString text = field.readText();
    return text.isEmpty() ? 0 : LocalTimeTextSeconds(text);
}

void showPageCount(CPagerCtrlEx& pager, int pageCount)
{
    pager.setCurrentPage(0);
    pager.setLastPage(pageCount > 0 ? pageCount - 1 : 0);
    pager.updateDisplay();
}

QString durationText(qint64 seconds)
{
    return clockText(seconds, UiResources::instance().text(kDayWord));
}

void warn(Prompter& prompter, int stringId)
{
    prompter.warn(Prompter::Text::ofId(stringId), Prompter::Text::ofId(Prompter::kTitleNotice),
                  Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

} // namespace ListPageParts
