#include "ui/pages/listpageparts.h"

#include "core/common/durationtext.h"
#include "core/common/prompter.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QVBoxLayout>

namespace ListPageParts {

namespace {

constexpr int kDayWord = 3016;

} // namespace

LayoutView* addPageView(QWidget& page, int layoutId)
{
    auto* view = new LayoutView(&page);
    auto* layout = new QVBoxLayout(&page);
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
    const Prompter::Text message =
        reason.isEmpty()
            ? Prompter::Text::ofId(stringId)
            : Prompter::Text::filled(stringId, UiResources::instance().text(stringId) + QLatin1Char('\n') + reason);
    prompter.warn(message, Prompter::Text::ofId(Prompter::kTitleNotice), Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

} // namespace ListPageParts
