#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Core cannot see the string tables of the user interface, yet its operations hand user texts out
// through their message arguments. They ask this lookup for a text by its string id; the UI installs
// the lookup of the current language when it loads its string table. Until then (command-line tool,
// tests) the Simplified Chinese texts of the ids that core uses are returned.
namespace UiText {

using Lookup = std::function<QString(int id)>;

// Installs the lookup (an empty function restores the built-in texts). Called on the GUI thread while
// no worker runs, i.e. while the main window is being rebuilt.
void setLookup(Lookup lookup);

// The text of a string id; empty for an id that neither the lookup nor the built-in texts know.
QString text(int id);

// The text of a string id with its one "%s" placeholder (how the string tables mark it) replaced by
// `value`.
QString filled(int id, const QString& value);

// A text of the string tables with its "%s" placeholders replaced by the values, in order; placeholders
// without a value stay.
QString filled(QString pattern, const QStringList& values);

} // namespace UiText
