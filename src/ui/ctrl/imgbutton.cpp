/*
 * Paints a skin image chosen by the button's state. setSkin makes one name serve every state and
 * lets the skin library vary its look. setBitmaps gives three names, each drawn in the library's
 * normal state. m_over is set by the enter and leave events and selects the hover image.
 */
#include "ui/ctrl/imgbutton.h"

#include "ui/kui/uiresources.h"

#include <QPainter>

CImgButton::CImgButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CImgButton::setSkin(const QString& skin)
{
    m_normal = m_hover = m_pressed = skin;
    m_stateSkin = true;
    update();
}

void CImgButton::setBitmaps(const QString& normal, const QString& hover, const QString& pressed)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_stateSkin = false;
    update();
}

QSize CImgButton::sizeHint() const
{
    return UiResources::instance().skins().size(m_normal);
}

void CImgButton::paintEvent(QPaintEvent*)
{
    using State = SkinLibrary::State;
    State state = State::Normal;
    QString name = m_normal;
    // Disabled keeps the normal name: with bitmaps the plain normal image is drawn, with a skin
    // the library's disabled state.
    if (!isEnabled()) {
        state = State::Disabled;
    } else if (isDown()) {
        state = State::Pressed;
        name = m_pressed;
    } else if (m_over) {
        state = State::Hover;
        name = m_hover;
    }
    const QPixmap image = UiResources::instance().skins().pixmap(name, m_stateSkin ? state : State::Normal);
    QPainter p(this);
    // The image is stretched over the whole button.
    p.drawPixmap(rect(), image);
}

void CImgButton::enterEvent(QEnterEvent* event)
{
    m_over = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CImgButton::leaveEvent(QEvent* event)
{
    m_over = false;
    update();
    QAbstractButton::leaveEvent(event);
}
