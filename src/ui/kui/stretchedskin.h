#pragma once

#include <QLabel>

// A picture item whose layout position is a rectangle: the skin is drawn anew at the item's size, so a
// box that grows to show a long message keeps its band and frame around the whole window.
class StretchedSkin : public QLabel
{
    Q_OBJECT
public:
    StretchedSkin(const QString& skin, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_skin;
};
