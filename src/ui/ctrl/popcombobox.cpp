#include "ui/ctrl/popcombobox.h"

CPopComboBox::CPopComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setMaxVisibleItems(12);
}

void CPopComboBox::hidePopup()
{
    QComboBox::hidePopup();
    Q_EMIT popupClosed();
}
