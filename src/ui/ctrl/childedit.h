#pragma once

#include <QLineEdit>

// The pager's page-number box: digits only, no pasting; Enter reports the number.
class CChildEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CChildEdit(QWidget* parent = nullptr);

Q_SIGNALS:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
