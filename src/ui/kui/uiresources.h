#pragma once

#include "ui/kui/skinlibrary.h"
#include "ui/kui/stringtable.h"
#include "ui/kui/styletable.h"

#include <QFont>
#include <QIcon>

// The loaded interface resources of the toolkit layer: the string table and skin set of the chosen
// language, the style classes and the interface font face. One per process, created on first use on
// the GUI thread and reloaded before each main window is built; read on the GUI thread only (core
// and workers get texts through the prompter, which resolves ids on the GUI thread).
class UiResources
{
public:
    static UiResources& instance();

    // The interface language from the LANGUAGE setting: "1" English, "2" Traditional Chinese, anything
    // else Simplified Chinese.
    enum class Language
    {
        SimplifiedChinese,
        English,
        TraditionalChinese
    };
    static Language languageOf(const QString& setting);
    // Resource numbers of a language: string table 102/1102/1202, skin 100/1100/1200.
    static int stringTableResource(Language language);
    static int skinResource(Language language);

    // Loads the string table, skin set and style of a language setting, switches Qt's own dialogs to
    // the language (QtDialogLanguage) and sets the font face from the system's locale name. A table or
    // style that fails to parse leaves the previous one.
    void load(const QString& languageSetting, const QString& systemLocaleName);
    // Loads from the program's own settings and the operating system's language.
    void loadConfigured();

    // Loads one string table resource; false when it is missing or does not parse.
    bool loadStringTable(int resource);

    Language language() const { return m_language; }
    const StringTable& strings() const { return m_strings; }
    const SkinLibrary& skins() const { return m_skins; }
    const StyleTable& styles() const { return m_styles; }
    QString fontFace() const { return m_fontFace; }
    // The default interface font: the face at 12 pixels, antialiased.
    QFont defaultFont() const;

    // Shorthands for the current table.
    QString text(int id) const { return m_strings.text(id); }
    QString expand(const QString& layoutText) const { return m_strings.expand(layoutText); }

    // The layout document of a layout resource number; empty when there is none.
    static QByteArray layoutResource(int layoutId);
    // The program's icon (icon resource 100, the picture installed from dist/), for every window.
    static QIcon programIcon();

private:
    UiResources();

    Language m_language = Language::SimplifiedChinese;
    StringTable m_strings;
    SkinLibrary m_skins;
    StyleTable m_styles;
    QString m_fontFace;
};
