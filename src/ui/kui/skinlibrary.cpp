/*
 * Caches the images SkinPainter draws, keyed by name, state and extent, for the selected language
 * variant.
 */
#include "ui/kui/skinlibrary.h"

#include "ui/kui/skinpainter.h"

void SkinLibrary::select(int skinResource)
{
    // 1100 selects English, 1200 Traditional Chinese, and any other value Simplified Chinese.
    const Variant wanted = skinResource == 1100   ? Variant::English
                           : skinResource == 1200 ? Variant::TraditionalChinese
                                                  : Variant::SimplifiedChinese;
    // Images with words differ per variant, so a change of variant drops every cached image.
    if (wanted != m_variant)
        m_cache.clear();
    m_variant = wanted;
}

bool SkinLibrary::contains(const QString& name) const
{
    return SkinPainter::knows(name);
}

QSize SkinLibrary::size(const QString& name) const
{
    return SkinPainter::size(name);
}

QStringList SkinLibrary::names() const
{
    return SkinPainter::names();
}

QPixmap SkinLibrary::pixmap(const QString& name, State state, const QSize& extent) const
{
    if (!SkinPainter::knows(name))
        return {};
    // Skins without states share one image under the Normal key: "logo" in any state is cached as
    // "logo#0".
    const State key = SkinPainter::hasStates(name) ? state : State::Normal;
    QString cacheKey = name + QLatin1Char('#') + QString::number(static_cast<int>(key));
    // Stretched backdrops get one entry per size, such as "onlinebk#0@800x500".
    if (!extent.isEmpty())
        cacheKey += QStringLiteral("@%1x%2").arg(extent.width()).arg(extent.height());
    auto it = m_cache.constFind(cacheKey);
    if (it != m_cache.constEnd())
        return *it;
    const QPixmap image = draw(name, key, extent);
    m_cache.insert(cacheKey, image);
    return image;
}

QPixmap SkinLibrary::draw(const QString& name, State state, const QSize& extent) const
{
    return SkinPainter(m_variant).paint(name, state, extent);
}
