#include "ui/report/scrollwnd.h"

#include <QScrollBar>

CScrollWnd::CScrollWnd(QWidget* parent)
    : QScrollArea(parent)
{
    // The preview takes the host's width (its pages scale to it) and the height that width gives.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::Dark);
    verticalScrollBar()->setSingleStep(LineStep);
}
