/*
 * Keeps the label's pixmap matching its current size by repainting the stored skin through the
 * skin library on every resize.
 */
#include "ui/kui/stretchedskin.h"

#include "ui/kui/uiresources.h"

StretchedSkin::StretchedSkin(const QString& skin, QWidget* parent)
    : QLabel(parent)
    , m_skin(skin)
{
}

void StretchedSkin::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The base handler runs first, and size() then already holds the new size.
    setPixmap(UiResources::instance().skins().pixmap(m_skin, SkinLibrary::State::Normal, size()));
}
