/*
 * Builds a page's layout view, formats durations with the day word, shows warning boxes, maps
 * selected rows to records and reports how one transfer try ended.
 */
#include "ui/pages/listpageparts.h"

#include "core/common/durationtext.h"
#include "core/common/prompter.h"
#include "core/transfer/transferqueue.h"
#include "core/transfer/transferreason.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <algorithm>

namespace ListPageParts {

namespace {

constexpr int kDayWord = 3016;

} // namespace

LayoutView* addPageView(QWidget& page, int layoutId)
{
    auto* view = new LayoutView(&page);
    auto* layout = new QVBoxLayout(&page);
    // With no margins the layout view covers the whole page.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->buildResource(layoutId);
    return view;
}

QString durationText(qint64 seconds)
{
    return DurationText::withDays(seconds, UiResources::instance().text(kDayWord));
}

void warn(Prompter& prompter, int stringId)
{
    warn(prompter, stringId, QString());
}

void warn(Prompter& prompter, int stringId, const QString& reason)
{
    // An empty reason keeps the plain string id; otherwise the string-table text is filled with a
    // newline and the reason, so text X and reason timeout give X, a line break and timeout.
    const Prompter::Text message =
        reason.isEmpty()
            ? Prompter::Text::ofId(stringId)
            : Prompter::Text::filled(stringId, UiResources::instance().text(stringId) + QLatin1Char('\n') + reason);
    prompter.warn(message, Prompter::Text::ofId(Prompter::kTitleNotice), Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

QList<DataFileInformation> selectedRecords(const QAbstractItemView& list, const QList<DataFileInformation>& records)
{
    QList<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows in selection order; sorting makes the result follow list
    // order, so rows 5 then 2 give the records of rows 2 and 5.
    std::sort(rows.begin(), rows.end());
    QList<DataFileInformation> selected;
    for (int row : std::as_const(rows)) {
        // Rows outside records are skipped rather than read.
        if (row >= 0 && row < records.size())
            selected.append(records.at(row));
    }
    return selected;
}

void showTryEnded(LayoutView& view, int statusItem, Prompter& prompter, int failedTextId, const QString& fileName,
                  int ending, const QString& reason, qint64 retryInMs)
{
    using Ending = TransferQueue::Observer::Ending;
    // ending arrives as an int and is cast to the Ending enum; a value that matches no case
    // changes nothing.
    switch (static_cast<Ending>(ending)) {
    case Ending::Done:
        view.showItem(statusItem, false);
        break;
    case Ending::Retrying:
        // The status line reads the file name, a colon, the reason, a space and the retry wait
        // text built from retryInMs.
        view.setItemText(statusItem,
                         fileName + QStringLiteral(": ") + reason + QLatin1Char(' ') + retryText(retryInMs));
        view.showItem(statusItem, true);
        break;
    case Ending::Refused:
        view.showItem(statusItem, false);
        warn(prompter, failedTextId, fileName + QLatin1Char('\n') + reason);
        break;
    }
}

} // namespace ListPageParts
