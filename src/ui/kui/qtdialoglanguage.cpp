/*
 * Keeps at most one Qt base translation installed and swaps it when the interface language
 * changes. apply removes any earlier translation before loading, so an English setting or a failed
 * load leaves Qt's texts untranslated.
 */
#include "ui/kui/qtdialoglanguage.h"

#include "core/common/log.h"
#include "ui/kui/uiresources.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// The installed translation; the application only keeps a pointer to it.
std::unique_ptr<QTranslator>& installed()
{
    // The static owns the translator because the application stores only its pointer, so it must
    // outlive its installation.
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

namespace QtDialogLanguage {

QString catalogue(const QString& languageSetting)
{
    switch (UiResources::languageOf(languageSetting)) {
    case UiResources::Language::SimplifiedChinese:
        return QStringLiteral("qtbase_zh_CN");
    case UiResources::Language::TraditionalChinese:
        return QStringLiteral("qtbase_zh_TW");
    case UiResources::Language::English:
        break;
    }
    return {};
}

bool apply(const QString& languageSetting)
{
    if (!QCoreApplication::instance())
        return false;
    // Native dialogs would bypass these translations, so Qt's own dialogs are forced even when no
    // catalogue follows.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (installed()) {
        // The translator is removed before reset, so the application never holds a pointer to a
        // deleted translator.
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const QString name = catalogue(languageSetting);
    if (name.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(name, folder)) {
        MLOG_DEBUG(QStringLiteral("加载Qt翻译失败，%1").arg(folder + QLatin1Char('/') + name));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

} // namespace QtDialogLanguage
