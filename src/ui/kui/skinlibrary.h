#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

// The program's skins: named images drawn once with QPainter and cached. A skin set belongs to one
// interface language; the English set differs from the Chinese ones only in the images that carry
// words (logo, telephone banner, login background, the account buttons).
class SkinLibrary
{
public:
    enum class State
    {
        Normal,
        Hover,
        Pressed,
        Disabled
    };
    enum class Variant
    {
        SimplifiedChinese,
        English,
        TraditionalChinese
    };

    // The skin resource of a language setting: 100, 1100 or 1200.
    void select(int skinResource);
    Variant variant() const { return m_variant; }

    bool contains(const QString& name) const;
    // The image of a skin in a button state; a null pixmap for an unknown name. Plain pictures have
    // one image for every state. A backdrop that stretches with its window is drawn at `extent`; an
    // empty extent is the skin's own size.
    QPixmap pixmap(const QString& name, State state = State::Normal, const QSize& extent = {}) const;
    QSize size(const QString& name) const;
    QStringList names() const;

private:
    QPixmap draw(const QString& name, State state, const QSize& extent) const;

    Variant m_variant = Variant::SimplifiedChinese;
    mutable QHash<QString, QPixmap> m_cache;
};
