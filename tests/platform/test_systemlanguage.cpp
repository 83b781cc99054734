/*
 * Checks that the language is taken from LC_ALL, then LC_MESSAGES, then LANG. The first set value
 * wins, its encoding (.UTF-8, .GBK) and modifier (@euro) are dropped, and C or POSIX values are
 * passed over.
 */
#include "platform/systemlanguage.h"

#include <QTest>

class TestSystemLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsThePosixVariables_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LANG") << QByteArray() << QByteArray() << QByteArray("zh_TW.UTF-8") << QStringLiteral("zh_TW");
        QTest::newRow("LC_MESSAGES first")
            << QByteArray() << QByteArray("zh_CN.GBK") << QByteArray("en_US.UTF-8") << QStringLiteral("zh_CN");
        QTest::newRow("LC_ALL first") << QByteArray("de_DE@euro") << QByteArray("zh_CN") << QByteArray("en_US")
                                      << QStringLiteral("de_DE");
        // C.UTF-8 and POSIX are both skipped, so the choice falls through to LANG: zh_HK.
        QTest::newRow("C is no language")
            << QByteArray("C.UTF-8") << QByteArray("POSIX") << QByteArray("zh_HK.UTF-8") << QStringLiteral("zh_HK");
    }
    void followsThePosixVariables()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(QString, expected);
        const auto set = [](const char* name, const QByteArray& value) {
            // The environment is process-wide, so an empty column unsets its variable. Otherwise a
            // value left over from an earlier row would be read.
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("LC_ALL", lcAll);
        set("LC_MESSAGES", lcMessages);
        set("LANG", lang);
        QCOMPARE(SystemLanguage::create()->localeName(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSystemLanguage)
#include "test_systemlanguage.moc"
