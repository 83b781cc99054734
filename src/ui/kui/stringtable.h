#pragma once

#include <QHash>
#include <QString>

// The interface texts of the current language, by numeric id. A table is an XML document whose root
// element is `string` and whose children are `s` elements with a decimal `id` attribute and UTF-8
// text. Layout texts refer to an entry as "%strN%".
class StringTable
{
public:
    // Merges the entries of one table document: each text replaces one loaded earlier under its id.
    // A document that fails to parse changes nothing and returns false.
    bool load(const QByteArray& xml);
    void clear();

    // The text of an id; empty when the id is unknown.
    QString text(int id) const;
    bool contains(int id) const;
    QList<int> ids() const;

    // Replaces every "%strN%" in a layout text by the text of N (unknown ids become empty).
    QString expand(const QString& layoutText) const;

private:
    QHash<int, QString> m_texts;
};
