/*
 * Parses string-table XML into an id-to-text hash, looks texts up by id, and expands "%strN%"
 * references in layout texts by splicing in the looked-up texts.
 */
#include "ui/kui/stringtable.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

bool StringTable::load(const QByteArray& xml)
{
    // Entries collect in a scratch hash, so an error part-way through the document leaves m_texts
    // untouched.
    QHash<int, QString> parsed;
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("string"))
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("s")) {
            reader.skipCurrentElement();
            continue;
        }
        bool ok = false;
        const int id = reader.attributes().value(QLatin1String("id")).toInt(&ok, 10);
        const QString text = reader.readElementText();
        // An entry whose id is missing or not decimal is dropped, but its text has already been
        // read, so the reader still moves past it.
        if (ok)
            parsed.insert(id, text);
    }
    if (reader.hasError())
        return false;
    // QHash::insert of a whole hash overwrites common keys, so a later table wins; loading id 5
    // twice keeps the second text.
    m_texts.insert(parsed);
    return true;
}

void StringTable::clear()
{
    m_texts.clear();
}

QString StringTable::text(int id) const
{
    return m_texts.value(id);
}

bool StringTable::contains(int id) const
{
    return m_texts.contains(id);
}

QList<int> StringTable::ids() const
{
    return m_texts.keys();
}

QString StringTable::expand(const QString& layoutText) const
{
    static const QRegularExpression reference(QStringLiteral("%str(\\d+)%"));
    QString result;
    qsizetype done = 0;
    auto it = reference.globalMatch(layoutText);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the literal run between the previous match and this one; "a%str7%b" gives "a",
        // then text(7), then the tail "b" after the loop.
        result += QStringView(layoutText).mid(done, match.capturedStart() - done);
        result += text(match.captured(1).toInt());
        done = match.capturedEnd();
    }
    result += QStringView(layoutText).mid(done);
    return result;
}
