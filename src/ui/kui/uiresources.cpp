/*
 * Holds the process-wide interface resources. instance builds the single object on first use, and
 * its constructor registers the ui library's compiled resources. load picks a language from the
 * setting and fills the string table, skin set and style classes from ":/xml" resources. The
 * static helpers read layouts and the icon after forcing that registration.
 */
#include "ui/kui/uiresources.h"

#include "core/common/log.h"
#include "ui/kui/fontface.h"
#include "ui/kui/qtdialoglanguage.h"

#include <QFile>
#include <QFontDatabase>

// Resources of the static ui library are registered by name; this must run outside any namespace.
static void registerUiResources()
{
    Q_INIT_RESOURCE(movira_ui);
}

namespace {

QByteArray readResource(const QString& path)
{
    QFile file(path);
    // A missing resource gives an empty array, which the table loaders reject at the root element,
    // keeping their previous data.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The style classes are one resource for every language.
constexpr int kStyleResource = 101;

} // namespace

UiResources& UiResources::instance()
{
    // A function-local static, built on the first call; C++ makes that initialisation happen once
    // even with concurrent callers.
    static UiResources resources;
    return resources;
}

UiResources::UiResources()
{
    registerUiResources();
}

UiResources::Language UiResources::languageOf(const QString& setting)
{
    // Any other value, such as "0", "3" or an unset setting, falls through to Simplified Chinese.
    if (setting == QLatin1String("1"))
        return Language::English;
    if (setting == QLatin1String("2"))
        return Language::TraditionalChinese;
    return Language::SimplifiedChinese;
}

int UiResources::stringTableResource(Language language)
{
    switch (language) {
    case Language::English:
        return 1102;
    case Language::TraditionalChinese:
        return 1202;
    case Language::SimplifiedChinese:
        break;
    }
    return 102;
}

int UiResources::skinResource(Language language)
{
    // The skin number is the string-table number minus 2: 102 gives 100, 1102 gives 1100, 1202
    // gives 1200.
    return stringTableResource(language) - 2;
}

void UiResources::load(const QString& languageSetting, const QString& systemLocaleName)
{
    MLOG_INFO(QStringLiteral("加载初始化资源"));
    m_fontFace = FontFace::choose(systemLocaleName, QFontDatabase::families());
    m_language = languageOf(languageSetting);
    loadStringTable(stringTableResource(m_language));
    m_skins.select(skinResource(m_language));
    // The same style resource for every language; the result is ignored, so a failed parse keeps
    // the previous classes.
    m_styles.load(readResource(QStringLiteral(":/xml/%1.xml").arg(kStyleResource)));
    QtDialogLanguage::apply(languageSetting);
}

bool UiResources::loadStringTable(int resource)
{
    return m_strings.load(readResource(QStringLiteral(":/xml/%1.xml").arg(resource)));
}

QFont UiResources::defaultFont() const
{
    QFont font(m_fontFace);
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QByteArray UiResources::layoutResource(int layoutId)
{
    // Called only for its side effect: the constructor's registration makes ":/layout" paths
    // resolve even before anything has been loaded.
    instance();
    return readResource(QStringLiteral(":/layout/%1.xml").arg(layoutId));
}

QIcon UiResources::programIcon()
{
    instance();
    return QIcon(QStringLiteral(":/icon/100.png"));
}
