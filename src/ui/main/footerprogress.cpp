/*
 * Implements the import observer by posting each progress event as a queued lambda to the layout
 * view's thread, first checking a guarded pointer so events after the view is destroyed are
 * dropped.
 */
#include "ui/main/footerprogress.h"

#include "ui/kui/layoutview.h"

FooterProgress::FooterProgress(LayoutView& view, int itemId, std::function<void()> completed)
    : m_view(&view)
    , m_itemId(itemId)
    , m_completed(std::move(completed))
{
}

void FooterProgress::progressVisible(bool visible)
{
    LayoutView* view = m_view.data();
    if (!view)
        return;
    const int id = m_itemId;
    QMetaObject::invokeMethod(
        view, [view, id, visible] { view->showItem(id, visible); }, Qt::QueuedConnection);
}

void FooterProgress::progressValue(int percent)
{
    LayoutView* view = m_view.data();
    if (!view)
        return;
    const int id = m_itemId;
    QMetaObject::invokeMethod(
        view,
        [this, view, id, percent] {
            view->setItemAttribute(id, QStringLiteral("value"), QString::number(percent));
            if (percent == 100 && m_completed)
                m_completed();
        },
        Qt::QueuedConnection);
}
