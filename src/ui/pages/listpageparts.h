#pragma once

#include <QString>
#include <QtGlobal>

class COwnerEdit;
class CPagerCtrlEx;
class CPagerNotify;
class CSearchEdit;
class LayoutView;
class Prompter;

// What the remote list pages (downloads, expert reports) share: their search fields, their pager, the
// texts of their rows and their warning box.
namespace ListPageParts {

// A search-time field over the area with the item id, with its hint.
CSearchEdit* addSearchField(LayoutView& view, int id, int hintId, Prompter& prompter);
// The pager in the area with the item id, telling notify; page 0 of 0.
CPagerCtrlEx* addPager(LayoutView& view, int id, CPagerNotify* notify);
// A search field's time as seconds since 1970 (local time); 0 when it is empty or unreadable.
qint64 searchTime(const COwnerEdit& field);
// Points the pager at the first of the pages a total of rows fills (0 of 0 for none).
void showPageCount(CPagerCtrlEx& pager, int pageCount);
// A recording's length as the lists show it.
QString durationText(qint64 seconds);
// The warning box with the title "提示" and the button "确定".
void warn(Prompter& prompter, int stringId);

} // namespace ListPageParts
