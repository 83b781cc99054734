/*
 * Maps a locale name to a Chinese script variant, maps that variant to an ordered list of font
 * family names, and picks the first one found among the installed families. choose() chains
 * scriptOf() and candidates(). installedFace() handles a face named elsewhere: it keeps that face
 * when it is installed, and otherwise calls choose() with a Chinese or an English locale,
 * depending on the characters in the name. All matching is case-insensitive, and the returned name
 * is spelled as in the candidate list.
 */
#include "ui/kui/fontface.h"

#include <QLocale>

#include <algorithm>

namespace FontFace {

Script scriptOf(const QString& localeName)
{
    const QLocale locale(localeName);
    // An empty name is never treated as Chinese, whatever QLocale resolves it to.
    if (locale.language() != QLocale::Chinese || localeName.isEmpty())
        return Script::Other;
    switch (locale.territory()) {
    case QLocale::Taiwan:
    case QLocale::HongKong:
    case QLocale::Macau:
        return Script::Traditional;
    case QLocale::China:
    case QLocale::Singapore:
        return Script::Simplified;
    default:
        break;
    }
    // Other territories are decided by the script: "zh" with any script but traditional Chinese
    // gives Simplified.
    return locale.script() == QLocale::TraditionalChineseScript ? Script::Traditional : Script::Simplified;
}

QStringList candidates(Script script)
{
    switch (script) {
    case Script::Simplified:
        return {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                QStringLiteral("WenQuanYi Zen Hei")};
    case Script::Traditional:
        return {QStringLiteral("Microsoft JhengHei"), QStringLiteral("Noto Sans CJK TC"),
                QStringLiteral("Source Han Sans TC"), QStringLiteral("WenQuanYi Micro Hei"),
                QStringLiteral("WenQuanYi Zen Hei")};
    case Script::Other:
        break;
    }
    // A Latin face first; Chinese texts of the string tables then fall back to the installed CJK face.
    return {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("WenQuanYi Micro Hei")};
}

QString choose(const QString& localeName, const QStringList& installedFamilies)
{
    const QStringList wanted = candidates(scriptOf(localeName));
    for (const QString& face : wanted) {
        // The candidate's spelling is returned, not the installed list's.
        if (installedFamilies.contains(face, Qt::CaseInsensitive))
            return face;
    }
    // Every list ends with a WenQuanYi face, so for example Traditional with nothing installed
    // returns "WenQuanYi Zen Hei".
    return wanted.constLast();
}

QString installedFace(const QString& wanted, const QStringList& installedFamilies)
{
    if (installedFamilies.contains(wanted, Qt::CaseInsensitive))
        return wanted;
    // U+2E80 starts the CJK radicals; everything of the Han script lies above it.
    const bool chinese = std::any_of(wanted.cbegin(), wanted.cend(), [](QChar c) { return c.unicode() >= 0x2E80; });
    // A name with any Han character takes the Simplified list; a name such as "Tahoma" takes the
    // Latin list.
    return choose(chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US"), installedFamilies);
}

} // namespace FontFace
