/*
 * Checks that, on a platform offering no browser, UrlOpener::desktop reports failure to open an
 * address and instead shows exactly one warning through the given prompter. The warning holds the
 * address in the interface language, once for each of the three language codes.
 */
#include "support/recordingprompter.h"
#include "ui/kui/uiresources.h"
#include "ui/main/urlopener.h"

#include <QTest>

// The desktop's browser as the offscreen platform offers it: none.
class TestUrlOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutABrowserTheAddressIsShown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zh-CN") << QStringLiteral(
            "0") << QStringLiteral("无法打开浏览器。请在浏览器中打开以下地址：\nhttp://help.example/orvito365/");
        QTest::newRow("en") << QStringLiteral("1")
                            << QStringLiteral("No web browser could be started. Open this address in a browser:\n"
                                              "http://help.example/orvito365/");
        QTest::newRow("zh-TW") << QStringLiteral(
            "2") << QStringLiteral("無法開啟瀏覽器。請在瀏覽器中開啟以下網址：\nhttp://help.example/orvito365/");
    }
    void withoutABrowserTheAddressIsShown()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        UiResources::instance().load(language, QStringLiteral("zh_CN"));
        RecordingPrompter boxes;
        const std::unique_ptr<UrlOpener> opener = UrlOpener::desktop(boxes);
        // The address is passed without a scheme; the expected message shows it with one, so the
        // opener adds it.
        QVERIFY(!opener->open(QStringLiteral("help.example/orvito365/")));
        // One warning, id 4604, whose literal message is the filled-in text; its title is the
        // notice title.
        QCOMPARE(boxes.warningIds(), QList<int>{4604});
        QCOMPARE(boxes.requests().constFirst().message.literal, expected);
        QCOMPARE(boxes.requests().constFirst().title, Prompter::Text::ofId(Prompter::kTitleNotice));
    }
};

QTEST_MAIN(TestUrlOpener)
#include "test_urlopener.moc"
