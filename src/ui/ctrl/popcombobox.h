#pragma once

#include <QComboBox>

// A drop-down list of the date panel that reports when its drop-down closes.
class CPopComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CPopComboBox(QWidget* parent = nullptr);

    void hidePopup() override;

Q_SIGNALS:
    void popupClosed();
};
