#pragma once

#include <QString>

// Qt's own dialogs (open, save as, print, their questions and standard buttons) in the interface
// language. Qt draws its own dialogs rather than the desktop's, so that the translations Qt ships reach
// them and they look the same on every desktop; one translation is installed at a time, and choosing
// another language replaces it (English takes none: Qt's texts are English).
namespace QtDialogLanguage {

// The catalogue of Qt's texts for an interface language setting ("qtbase_zh_CN"); empty for English.
QString catalogue(const QString& languageSetting);

// Installs the catalogue of the language setting in the running application, replacing the one
// installed before; false when the application has none to install (English, or the catalogue is
// missing), in which case Qt's texts stay English.
bool apply(const QString& languageSetting);

} // namespace QtDialogLanguage
