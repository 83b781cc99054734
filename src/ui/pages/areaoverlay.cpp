/*
 * Creates an overlay object owned by the area. It filters the area's move and resize events and
 * copies the area's geometry onto the widget, which shares the area's parent, so both rectangles
 * are in the same coordinates.
 */
#include "ui/pages/areaoverlay.h"

#include "ui/kui/layoutview.h"

#include <QEvent>
#include <QWidget>

AreaOverlay::AreaOverlay(QWidget* area, QWidget* widget)
    : QObject(area)
    , m_area(area)
    , m_widget(widget)
{
    area->installEventFilter(this);
    follow();
}

bool AreaOverlay::place(LayoutView& view, int id, QWidget* widget)
{
    QWidget* area = view.item(id);
    if (!area || !widget || !area->parentWidget())
        return false;
    widget->setParent(area->parentWidget());
    widget->setObjectName(QString::number(id));
    // The area answers to a name of its own, as a hosting area does.
    area->setObjectName(QStringLiteral("area%1").arg(id));
    new AreaOverlay(area, widget);
    // The widget starts visible only if the area is visible within its parent; raise puts it above
    // the area among the siblings.
    widget->setVisible(area->isVisibleTo(area->parentWidget()));
    widget->raise();
    return true;
}

bool AreaOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        follow();
    return QObject::eventFilter(watched, event);
}

void AreaOverlay::follow()
{
    // m_widget is a QPointer, so a deleted widget is skipped.
    if (m_widget)
        m_widget->setGeometry(m_area->geometry());
}
