#include "ui/ctrl/popcombobox.h"

#include <QAbstractItemView>

CPopComboBox::CPopComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setMaxVisibleItems(12);
}

void CPopComboBox::hidePopup()
{
    // Hiding the list also calls this; only a drop-down that was open reports closing.
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen)
        Q_EMIT popupClosed();
}
