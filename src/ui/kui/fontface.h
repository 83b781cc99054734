#pragma once

#include <QString>
#include <QStringList>

// The interface font face for the system's language. A Simplified Chinese system (China, Singapore)
// asks for a face drawn for simplified characters, a Traditional Chinese one (Taiwan, Hong Kong, Macau)
// for traditional characters, any other language for a Latin face; each wish is a list of faces in
// order of preference, and the first one installed is taken so that no text is drawn as boxes.
namespace FontFace {

enum class Script
{
    Simplified,
    Traditional,
    Other
};

Script scriptOf(const QString& localeName);
QStringList candidates(Script script);
// The first installed face of the candidates; the last candidate when none is installed.
QString choose(const QString& localeName, const QStringList& installedFamilies);
// The face to draw with for a face named by another system (a Windows font that may not be installed
// here): the named face when installed, else the choice for its script, a name written in Chinese
// characters taking the Simplified Chinese choice and any other name the Latin one.
QString installedFace(const QString& wanted, const QStringList& installedFamilies);

} // namespace FontFace
