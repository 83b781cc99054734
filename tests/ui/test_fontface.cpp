#include "ui/kui/fontface.h"

#include <QTest>

class TestFontFace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptFollowsTheSystemLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("script");
        using S = FontFace::Script;
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << int(S::Simplified);
        QTest::newRow("zh_SG") << QStringLiteral("zh_SG") << int(S::Simplified);
        QTest::newRow("zh_TW") << QStringLiteral("zh_TW") << int(S::Traditional);
        QTest::newRow("zh_HK") << QStringLiteral("zh_HK") << int(S::Traditional);
        QTest::newRow("zh_MO") << QStringLiteral("zh_MO") << int(S::Traditional);
        QTest::newRow("en_US") << QStringLiteral("en_US") << int(S::Other);
        QTest::newRow("de_DE") << QStringLiteral("de_DE") << int(S::Other);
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
        QCOMPARE(FontFace::choose(QStringLiteral("zh_TW"), {QStringLiteral("Noto Sans CJK TC")}),
                 QStringLiteral("Noto Sans CJK TC"));
    }
};

QTEST_MAIN(TestFontFace)
#include "test_fontface.moc"
