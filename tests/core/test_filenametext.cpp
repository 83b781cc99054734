/*
 * Checks FileNameText::shown, which turns the raw bytes of a file name into text to show: valid
 * UTF-8, four-byte characters included, passes through, while invalid or overlong sequences,
 * encoded surrogates, code points above U+10FFFF, control characters, the right-to-left override
 * and the line separator become per-byte escapes, and a backslash in the name is doubled.
 */
#include "core/common/filenametext.h"

#include <QTest>

class TestFileNameText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shown_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("20240301100000R.rcd") << QStringLiteral("20240301100000R.rcd");
        QTest::newRow("valid UTF-8 kept") << QByteArray("心电.rcd") << QStringLiteral("心电.rcd");
        // Each byte that cannot belong to an accepted character is written as a backslash, x and
        // two lowercase hex digits, one escape per byte.
        QTest::newRow("invalid bytes") << QByteArray("a\xff\xfe.rcd") << QStringLiteral("a\\xff\\xfe.rcd");
        QTest::newRow("truncated sequence at the end") << QByteArray("a\xe5\xbf") << QStringLiteral("a\\xe5\\xbf");
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf"
                                                      "b")
                                        << QStringLiteral("a\\xc0\\xafb");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xed\\xa0\\x80");
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xf4\\x90\\x80\\x80");
        QTest::newRow("four-byte character kept") << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral("\U0001F600");
        // Control characters are escaped even though they are valid UTF-8, so a shown name always
        // stays on one line.
        QTest::newRow("line break and tab") << QByteArray("a\nb\tc\r") << QStringLiteral("a\\x0ab\\x09c\\x0d");
        QTest::newRow("escape sequence") << QByteArray("\x1b[2J") << QStringLiteral("\\x1b[2J");
        QTest::newRow("delete and C1 control") << QByteArray("\x7f\xc2\x85") << QStringLiteral("\\x7f\\xc2\\x85");
        QTest::newRow("right-to-left override") << QByteArray("a\xe2\x80\xae"
                                                              "b")
                                                << QStringLiteral("a\\xe2\\x80\\xaeb");
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8") << QStringLiteral("a\\xe2\\x80\\xa8");
        // A backslash of the name cannot be taken for the start of an escape.
        QTest::newRow("backslash") << QByteArray("a\\xff") << QStringLiteral("a\\\\xff");
        // An empty name gives an empty string.
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void shown()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QCOMPARE(FileNameText::shown(name), shown);
    }
};

QTEST_GUILESS_MAIN(TestFileNameText)
#include "test_filenametext.moc"
