#include "ui/report/scrollwnd.h"

#include <QScrollBar>

CScrollWnd::CScrollWnd(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page is a little wider than the dialog's body: what does not fit stays reachable.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundRole(QPalette::Dark);
    verticalScrollBar()->setSingleStep(LineStep);
}
