#pragma once

#include <QColor>
#include <QHash>
#include <QString>

class QWidget;

// The control classes of the style resource: an XML document `<style>` with `<class>` elements
// (name, color, bgcolor, size = font pixel size, bold, align = left|center|right, qss = extra style
// sheet text). Items of a layout name their class; the class gives their font, colours and look.
class StyleTable
{
public:
    struct Class
    {
        QColor color;
        QColor background;
        int fontPixelSize = 0;
        bool bold = false;
        Qt::Alignment align;
        QString qss;
    };

    // Replaces the classes by those of one style document; false (and nothing changed) when it fails
    // to parse.
    bool load(const QByteArray& xml);

    bool contains(const QString& name) const { return m_classes.contains(name); }
    Class value(const QString& name) const { return m_classes.value(name); }

    // Gives a widget the look of a class; unknown names change nothing.
    void apply(const QString& name, QWidget* widget, const QString& face) const;

private:
    QHash<QString, Class> m_classes;
};
