#pragma once

#include "ui/kui/skinlibrary.h"

#include <QPainter>

// Draws the skins of SkinLibrary. One palette for the whole program: teal bands (3AC5CF to 9EE0E5,
// the list header's colours), the selection teal 19A6B1, white surfaces and dark grey text.
class SkinPainter
{
public:
    explicit SkinPainter(SkinLibrary::Variant variant);

    static bool knows(const QString& name);
    static bool hasStates(const QString& name);
    static QSize size(const QString& name);
    static QStringList names();

    // At the skin's own size when `extent` is empty.
    QPixmap paint(const QString& name, SkinLibrary::State state, const QSize& extent = {}) const;

private:
    void band(QPainter& p, const QRect& r) const;
    void textButton(QPainter& p, const QRect& r, const QString& text, SkinLibrary::State state) const;
    void glyphButton(QPainter& p, const QRect& r, const QString& name, SkinLibrary::State state) const;
    void pagerButton(QPainter& p, const QRect& r, int bitmap) const;
    void person(QPainter& p, const QRect& r, const QColor& colour) const;
    void logo(QPainter& p, const QRect& r, bool light) const;
    void important(QPainter& p, const QRect& r) const;
    void backdrop(QPainter& p, const QRect& r, const QString& name) const;
    QString word(const QString& name) const;

    SkinLibrary::Variant m_variant;
};
