/*
 * Tests three parts of UiText. filled puts values in place of a pattern's %s placeholders, and
 * text looks up a string by number. setLookup installs a function that text uses instead of the
 * built-in strings until an empty function is set. cleanup removes any lookup after each test, so
 * the next test sees the built-in strings.
 */
#include "core/common/uitext.h"

#include <QTest>

#include <atomic>
#include <initializer_list>
#include <thread>

namespace {

// Builds the data rows' value lists from UTF-8 literals.
QStringList values(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

class TestUiText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { UiText::setLookup({}); }

    void filledReplacesEachPlaceholderInTurn_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two values") << QStringLiteral("speed: %s  left: %s") << values({"1 MB/s", "00:01:00"})
                                    << QStringLiteral("speed: 1 MB/s  left: 00:01:00");
        // A placeholder without a value stays as %s, and a value without a placeholder is dropped.
        QTest::newRow("fewer values") << QStringLiteral("%s and %s") << values({"one"}) << QStringLiteral("one and %s");
        QTest::newRow("more values") << QStringLiteral("%s") << values({"one", "two"}) << QStringLiteral("one");
        // A reason from the service may itself hold "%s": it is shown as it is, never filled in turn.
        QTest::newRow("value holding a placeholder")
            << QStringLiteral("%s: %s") << values({"refused %s", "30 s"}) << QStringLiteral("refused %s: 30 s");
        QTest::newRow("no placeholder") << QStringLiteral("plain") << values({"x"}) << QStringLiteral("plain");
    }

    void filledReplacesEachPlaceholderInTurn()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(UiText::filled(pattern, values), expected);
    }

    void installedLookupWinsAndCanBeRemoved()
    {
        // The built-in text must not be empty, or the last comparison could not show that it
        // returned.
        const QString builtIn = UiText::text(4732);
        QVERIFY(!builtIn.isEmpty());
        UiText::setLookup([](int id) { return QStringLiteral("text %1").arg(id); });
        QCOMPARE(UiText::text(4732), QStringLiteral("text 4732"));
        // filled by number takes its pattern from the lookup; this pattern has no %s, so the value
        // is not added.
        QCOMPARE(UiText::filled(4732, QStringLiteral("30 s")), QStringLiteral("text 4732"));
        UiText::setLookup({});
        QCOMPARE(UiText::text(4732), builtIn);
    }

    // Workers look texts up while the GUI thread installs a new language's lookup.
    void lookupReplacedWhileOtherThreadsRead()
    {
        // done stops the reader. wrong counts any text that is neither lookup's result, which a
        // half-replaced lookup could give; an empty text is tolerated.
        std::atomic<bool> done{false};
        std::atomic<int> wrong{0};
        std::thread reader([&] {
            while (!done.load()) {
                const QString text = UiText::text(7);
                if (text != QStringLiteral("a7") && text != QStringLiteral("b7") && !text.isEmpty())
                    ++wrong;
            }
        });
        // Swaps 2000 times between the a and b lookups while the reader keeps calling text(7).
        for (int round = 0; round < 2000; ++round) {
            const QString prefix = round % 2 ? QStringLiteral("a") : QStringLiteral("b");
            UiText::setLookup([prefix](int id) { return prefix + QString::number(id); });
        }
        done = true;
        reader.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUiText)
#include "test_uitext.moc"
