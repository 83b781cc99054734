/*
 * Adds six rows, each language code "0" to "2" with the zh_CN and en_US locales, named by both,
 * e.g. "1 en_US".
 */
#include "support/interfacelanguages.h"

#include <QTest>

namespace InterfaceLanguages {

void addRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    for (const QString& language : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}) {
        for (const QString& locale : {QStringLiteral("zh_CN"), QStringLiteral("en_US")})
            QTest::addRow("%s %s", qPrintable(language), qPrintable(locale)) << language << locale;
    }
}

} // namespace InterfaceLanguages
