#pragma once

#include <QLabel>

// The pager's texts: centred, framed in the pager's frame colour when asked.
class CLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CLabel(QWidget* parent = nullptr);

    void setFramed(bool framed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_framed = false;
};
