#pragma once

#include "ui/kui/layoutposition.h"

#include <QPixmap>
#include <QWidget>

// A band or group of a layout: keeps its children at their layout positions, which are resolved
// again whenever the panel changes size (negative and centred coordinates follow the edges).
class LayoutPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutPanel(QWidget* parent = nullptr);

    // Places a child at a position; natural is its size when the position names only a corner.
    void place(QWidget* child, const LayoutPosition& position, const QSize& natural);
    // A corner-placed child whose content changed takes its new natural size.
    void refreshNatural(QWidget* child);
    // The background: a skin stretched over the panel, or a plain colour.
    void setBackground(const QPixmap& image, const QColor& colour);
    // Resolves every position against the current size now (a hidden widget gets its resize events
    // only when shown, so builders and tests call this directly).
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Placement
    {
        QWidget* child;
        LayoutPosition position;
        QSize natural;
    };
    QList<Placement> m_placements;
    QPixmap m_background;
    QColor m_colour;
};
