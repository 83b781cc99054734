#pragma once

#include <QAbstractButton>

// A button that draws a skin image for its state: normal, mouse over, pressed (and disabled, which
// uses the normal image unless the skin has its own). Leaving the button repaints it as normal.
class CImgButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CImgButton(QWidget* parent = nullptr);

    // One skin whose states the skin library draws.
    void setSkin(const QString& skin);
    // Three separate bitmaps for normal, mouse over and pressed.
    void setBitmaps(const QString& normal, const QString& hover, const QString& pressed);
    QString skin() const { return m_normal; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    bool m_stateSkin = true;
    bool m_over = false;
};
