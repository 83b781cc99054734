/*
 * Loads style classes from XML into a hash keyed by class name, and applies one class to a widget
 * as a font, a generated style sheet and, for labels, an alignment.
 */
#include "ui/kui/styletable.h"

#include <QLabel>
#include <QWidget>
#include <QXmlStreamReader>

bool StyleTable::load(const QByteArray& xml)
{
    // The scratch hash replaces m_classes whole, and only on success, so classes absent from the
    // new document are gone afterwards.
    QHash<QString, Class> parsed;
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("style"))
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("class")) {
            const QXmlStreamAttributes a = reader.attributes();
            Class c;
            // Colours are written without the '#'; an absent attribute leaves the QColor invalid,
            // so apply writes no rule for it.
            if (a.hasAttribute(QLatin1String("color")))
                c.color = QColor(QLatin1Char('#') + a.value(QLatin1String("color")).toString());
            if (a.hasAttribute(QLatin1String("bgcolor")))
                c.background = QColor(QLatin1Char('#') + a.value(QLatin1String("bgcolor")).toString());
            // A missing or non-numeric size gives 0, which apply treats as keeping the widget's
            // own pixel size.
            c.fontPixelSize = a.value(QLatin1String("size")).toInt();
            c.bold = a.value(QLatin1String("bold")) == QLatin1String("1");
            const auto align = a.value(QLatin1String("align"));
            // Any align other than center or right, including none at all, means left.
            c.align = align == QLatin1String("center")  ? Qt::AlignHCenter
                      : align == QLatin1String("right") ? Qt::AlignRight
                                                        : Qt::AlignLeft;
            c.qss = a.value(QLatin1String("qss")).toString();
            parsed.insert(a.value(QLatin1String("name")).toString(), c);
        }
        // Skips the rest of every top-level child, class or not, so nested elements are never
        // read.
        reader.skipCurrentElement();
    }
    if (reader.hasError())
        return false;
    m_classes = parsed;
    return true;
}

void StyleTable::apply(const QString& name, QWidget* widget, const QString& face) const
{
    const auto it = m_classes.constFind(name);
    if (it == m_classes.constEnd())
        return;
    QFont font = widget->font();
    font.setFamily(face);
    if (it->fontPixelSize > 0)
        font.setPixelSize(it->fontPixelSize);
    // Bold is always set, so a class without bold="1" unbolds a bold widget; the family is always
    // replaced by face.
    font.setBold(it->bold);
    widget->setFont(font);
    QString sheet;
    if (it->color.isValid())
        sheet += QStringLiteral("color:%1;").arg(it->color.name());
    if (it->background.isValid())
        sheet += QStringLiteral("background-color:%1;").arg(it->background.name());
    sheet += it->qss;
    // With no colours and no qss, the widget's existing style sheet is left as it is.
    if (!sheet.isEmpty())
        widget->setStyleSheet(sheet);
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setAlignment(it->align | Qt::AlignVCenter);
}
