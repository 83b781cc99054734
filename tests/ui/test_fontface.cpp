/*
 * Tests FontFace's static helpers on locale names and font lists given directly, not on the fonts
 * of the running system. scriptOf sorts a locale into Simplified, Traditional or Other; choose
 * picks a face for a locale from a given installed list; installedFace keeps a wanted face that is
 * installed and otherwise substitutes an installed one. The data-driven tests read their rows with
 * QFETCH by column name, so each row must match the column types declared first.
 */
#include "ui/kui/fontface.h"

#include <QTest>

class TestFontFace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptFollowsTheSystemLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        // The enum is stored as int so that the test can compare it with the int cast of
        // scriptOf's result.
        QTest::addColumn<int>("script");
        using S = FontFace::Script;
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << int(S::Simplified);
        QTest::newRow("zh_SG") << QStringLiteral("zh_SG") << int(S::Simplified);
        QTest::newRow("zh_TW") << QStringLiteral("zh_TW") << int(S::Traditional);
        QTest::newRow("zh_HK") << QStringLiteral("zh_HK") << int(S::Traditional);
        QTest::newRow("zh_MO") << QStringLiteral("zh_MO") << int(S::Traditional);
        QTest::newRow("en_US") << QStringLiteral("en_US") << int(S::Other);
        QTest::newRow("de_DE") << QStringLiteral("de_DE") << int(S::Other);
        // A null QString, with no locale at all, falls into Other like any non-Chinese locale.
        QTest::newRow("unknown") << QString() << int(S::Other);
    }
    void scriptFollowsTheSystemLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(int, script);
        QCOMPARE(int(FontFace::scriptOf(locale)), script);
    }

    void choosesAnInstalledFace()
    {
        const QStringList installed{QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};
        QCOMPARE(FontFace::choose(QStringLiteral("zh_CN"), installed), QStringLiteral("WenQuanYi Micro Hei"));
        QCOMPARE(FontFace::choose(QStringLiteral("zh_TW"), installed), QStringLiteral("WenQuanYi Micro Hei"));
        QCOMPARE(FontFace::choose(QStringLiteral("en_GB"), installed), QStringLiteral("DejaVu Sans"));
        // With a single Traditional Chinese face listed, zh_TW gets that face, so the choice comes
        // from the list passed in.
        QCOMPARE(FontFace::choose(QStringLiteral("zh_TW"), {QStringLiteral("Noto Sans CJK TC")}),
                 QStringLiteral("Noto Sans CJK TC"));
    }

    void mapsAForeignFaceToAnInstalledOne_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("installed stays") << QStringLiteral("Arial") << QStringLiteral("Arial");
        // The match against installed faces ignores case, yet the name comes back as written,
        // lowercase here.
        QTest::newRow("case of an installed face") << QStringLiteral("arial") << QStringLiteral("arial");
        QTest::newRow("latin name") << QStringLiteral("Monotype Corsiva") << QStringLiteral("DejaVu Sans");
        QTest::newRow("chinese name") << QStringLiteral("新宋体") << QStringLiteral("WenQuanYi Micro Hei");
        // A name that mixes Chinese and Latin characters still maps to the Chinese face, not the
        // Latin one.
        QTest::newRow("chinese name with latin")
            << QStringLiteral("仿宋_GB2312") << QStringLiteral("WenQuanYi Micro Hei");
    }
    void mapsAForeignFaceToAnInstalledOne()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        const QStringList installed{QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"),
                                    QStringLiteral("WenQuanYi Micro Hei")};
        QCOMPARE(FontFace::installedFace(wanted, installed), expected);
    }
};

QTEST_MAIN(TestFontFace)
#include "test_fontface.moc"
