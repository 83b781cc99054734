#pragma once

#include <QString>
#include <QtGlobal>

#include "core/data/datafileinformation.h"

#include <QList>

class LayoutView;
class Prompter;
class QAbstractItemView;
class QWidget;

// What the work pages share besides their lists: the view of their layout, the texts of their rows and
// their warning box.
namespace ListPageParts {

// The view of a layout resource filling the page.
LayoutView* addPageView(QWidget& page, int layoutId);
// A recording's length as the lists show it.
QString durationText(qint64 seconds);
// The warning box with the title "提示" and the button "确定".
void warn(Prompter& prompter, int stringId);
// The same box with why it happened on a line of its own under the text (only the text when empty).
void warn(Prompter& prompter, int stringId, const QString& reason);
// The records of the rows selected in list, in list order.
QList<DataFileInformation> selectedRecords(const QAbstractItemView& list, const QList<DataFileInformation>& records);
// What a page shows when one try of a queued transfer ended (ending as TransferQueue::Observer::Ending):
// a retry's reason and wait on the status item, a refusal in the warning box under failedTextId.
void showTryEnded(LayoutView& view, int statusItem, Prompter& prompter, int failedTextId, const QString& fileName,
                  int ending, const QString& reason, qint64 retryInMs);

} // namespace ListPageParts
