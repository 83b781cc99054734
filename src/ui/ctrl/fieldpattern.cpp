#include "ui/ctrl/fieldpattern.h"

#include <QHash>
#include <QRegularExpression>

namespace FieldPattern {

bool found(const QString& pattern, const QString& value)
{
    // Compiled once per pattern; the fields use a handful of fixed patterns on the GUI thread.
    static QHash<QString, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    return it->match(value).hasMatch();
}

} // namespace FieldPattern
