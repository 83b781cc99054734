#pragma once

#include <QObject>
#include <QPointer>

class LayoutView;
class QWidget;

// Keeps one of the program's own widgets over a placeholder area of a layout, as a sibling of the area
// rather than inside it: a field whose drop-down panel opens below it must share its parent with the
// rest of the page, or the panel would be clipped to the area.
class AreaOverlay : public QObject
{
    Q_OBJECT
public:
    // Puts widget beside the area with the item id, over it, named by the id. False when the view has
    // no such area.
    static bool place(LayoutView& view, int id, QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AreaOverlay(QWidget* area, QWidget* widget);
    void follow();

    QWidget* m_area;
    QPointer<QWidget> m_widget;
};
