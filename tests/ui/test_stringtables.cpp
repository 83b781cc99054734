/*
 * Checks the string tables against each other and against the code. The three language tables,
 * resources 102, 1102 and 1202, must hold the same ids, and each must hold every id that the
 * sources and layouts name. Sample texts, UiText's built-in texts and the layouts must also agree
 * with the tables. Most tests read the tables straight from the Qt resources through StringTable,
 * while others go through UiResources, which picks a table from the interface language setting.
 * usedIds and the layout check read the source tree on disk under MOVIRA_SOURCE_DIR. The last
 * tests check StringTable's own loading and reference expansion on inline XML.
 */
#include "core/common/uitext.h"
#include "ui/kui/stringtable.h"
#include "ui/kui/uiresources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The three string tables and every string id the program uses.
class TestStringTables : public QObject
{
    Q_OBJECT

private:
    // Returns an empty set when the resource is missing or fails to parse, so such a table shows
    // up as a mismatch in the comparisons that use it.
    static QSet<int> idsOf(int resource)
    {
        QFile file(QStringLiteral(":/xml/%1.xml").arg(resource));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        StringTable table;
        if (!table.load(file.readAll()))
            return {};
        const QList<int> ids = table.ids();
        return QSet<int>(ids.begin(), ids.end());
    }

    // Ids named in the sources and layouts: "%strN%" in layouts, and in code the forms the program
    // writes ids in (Text::ofId(N), text(N), the fields' warning constants, column and code tables).
    static QSet<int> usedIds()
    {
        // Each pattern captures the id in group 1. The word boundary keeps calls such as
        // setText(12) out. The two brace forms catch table rows: a four-digit id followed by a
        // number, and a possibly negative number followed by a four-digit id, so that {-1, 2501}
        // yields 2501.
        static const QRegularExpression patterns[] = {
            QRegularExpression(QStringLiteral("%str(\\d+)%")),
            QRegularExpression(QStringLiteral("ofId\\((\\d+)\\)")),
            QRegularExpression(QStringLiteral("\\btext\\((\\d+)\\)")),
            QRegularExpression(QStringLiteral("k\\w*(?:Warning|TitleNotice|ButtonOk) = (\\d+);")),
            QRegularExpression(QStringLiteral("\\{(\\d{4}), \\d+\\}")),
            QRegularExpression(QStringLiteral("\\{-?\\d+, (\\d{4})\\}")),
        };
        QSet<int> ids;
        for (const char* folder : {"/src", "/resources/layouts"}) {
            // Walks every file under each folder and its subfolders, whatever the extension, so an
            // id in any source or layout file counts.
            QDirIterator it(QStringLiteral(MOVIRA_SOURCE_DIR) + QLatin1String(folder), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                // Files that cannot be opened are skipped without a failure.
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromUtf8(file.readAll());
                for (const QRegularExpression& pattern : patterns) {
                    auto matches = pattern.globalMatch(text);
                    while (matches.hasNext())
                        ids.insert(matches.next().captured(1).toInt());
                }
            }
        }
        // The status table names 2518 for code 6 on purpose: no table holds it, the cell stays empty.
        ids.remove(2518);
        return ids;
    }

private Q_SLOTS:
    void tablesHoldTheSameIds()
    {
        // Requiring more than 200 ids keeps an empty or truncated table from making the equalities
        // below trivially true.
        const QSet<int> zhCN = idsOf(102);
        QVERIFY(zhCN.size() > 200);
        QCOMPARE(idsOf(1102), zhCN);
        QCOMPARE(idsOf(1202), zhCN);
    }

    void everyUsedIdExists_data()
    {
        QTest::addColumn<int>("resource");
        QTest::newRow("zh-CN") << 102;
        QTest::newRow("en") << 1102;
        QTest::newRow("zh-TW") << 1202;
    }
    void everyUsedIdExists()
    {
        QFETCH(int, resource);
        const QSet<int> used = usedIds();
        // These two ids prove that the scan found the sources at all; an empty set of used ids
        // would pass the subset check.
        QVERIFY(used.contains(4001) && used.contains(1047));
        // The ids that are used but absent from this table.
        const QSet<int> missing = used - idsOf(resource);
        // The failure message lists the missing ids, separated by spaces.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing ids: %1").arg([&] {
                     QStringList list;
                     for (int id : missing)
                         list << QString::number(id);
                     return list.join(QLatin1Char(' '));
                 }())));
    }

    void simplifiedChineseTextsAreTheSystemsOwn_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("4006") << 4006 << QStringLiteral("电话格式为“区号-号码”或“手机号码”");
        // The backslash is doubled in C++, so the expected text holds one literal backslash.
        QTest::newRow("1052") << 1052 << QStringLiteral("用户信息查询\\修改");
        // Placeholders such as %s come back as they are stored; text() formats nothing.
        QTest::newRow("3017") << 3017 << QStringLiteral("传输状态  传输速度:%s    剩余时间:%s");
        QTest::newRow("5021") << 5021 << QStringLiteral("心搏总数  ：");
        QTest::newRow("3030") << 3030 << QStringLiteral("您的Orvito365登录用户编号为%s");
        // Fixed texts of the layouts once, now in the tables so that the other languages have their own.
        QTest::newRow("5054") << 5054 << QStringLiteral("删除登录历史");
        QTest::newRow("5055") << 5055 << QStringLiteral("自动上传最小监测时长(分钟)");
    }
    void simplifiedChineseTextsAreTheSystemsOwn()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        // Loaded for each row, so a language left by an earlier test cannot leak in.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
        QCOMPARE(UiResources::instance().text(id), text);
    }

    // Core's own texts, shown where no table is installed (the command-line tool), are the table's.
    void builtInTextsAreTheSimplifiedChineseTable()
    {
        QFile file(QStringLiteral(":/xml/102.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        StringTable table;
        QVERIFY(table.load(file.readAll()));
        // An empty lookup leaves UiText with only its built-in texts. Each is compared with table
        // 102, and ids without a built-in text return empty and are skipped.
        UiText::setLookup({});
        int builtIn = 0;
        for (int id : table.ids()) {
            const QString text = UiText::text(id);
            if (text.isEmpty())
                continue;
            ++builtIn;
            QCOMPARE(text, table.text(id));
        }
        // At least 51 texts must have matched, so the test cannot pass by finding none.
        QVERIFY(builtIn > 50);
    }

    // A text written into a layout shows in every interface language alike; only the language names of the
    // options page are meant to (each language is named in itself).
    void layoutsHoldNoChineseOfTheirOwn()
    {
        // Matches element text between > and < that holds at least one Han character. Text inside
        // a tag's attributes comes after a < and is never reached.
        static const QRegularExpression chinese(QStringLiteral(">[^<]*\\p{Han}[^<]*<"));
        // Matched against the whole element text, so a language name passes only when it is all of
        // the element's text.
        static const QStringList languageNames{QStringLiteral(">简体中文<"), QStringLiteral(">繁體中文<")};
        QStringList found;
        // Only the layouts folder itself is searched, unlike usedIds, which also walks subfolders.
        QDirIterator it(QStringLiteral(MOVIRA_SOURCE_DIR "/resources/layouts"), {QStringLiteral("*.xml")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            auto matches = chinese.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString text = matches.next().captured(0);
                if (!languageNames.contains(text))
                    found << QFileInfo(file.fileName()).fileName() + QLatin1Char(' ') + text;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String(", "))));
    }

    void languageSettingChoosesTheTable_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("yes");
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("是");
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("Yes");
        // Every setting except 1 gives the same word for 1050, so 4021 is checked as well to tell
        // the table of setting 2 apart. Empty and unknown settings behave like 0.
        QTest::newRow("2") << QStringLiteral("2") << QStringLiteral("是");
        QTest::newRow("empty") << QString() << QStringLiteral("是");
        QTest::newRow("unknown") << QStringLiteral("7") << QStringLiteral("是");
    }
    void languageSettingChoosesTheTable()
    {
        QFETCH(QString, setting);
        QFETCH(QString, yes);
        // The locale is en_US in every row, so the table follows the language setting alone.
        UiResources::instance().load(setting, QStringLiteral("en_US"));
        QCOMPARE(UiResources::instance().text(1050), yes);
        const bool traditional = setting == QLatin1String("2");
        QCOMPARE(UiResources::instance().text(4021) == QStringLiteral("請登入後使用此功能"), traditional);
    }

    void brokenTableKeepsThePreviousTexts()
    {
        StringTable table;
        QVERIFY(table.load(QByteArrayLiteral("<string><s id=\"1\">one</s><s id=\"2\">two</s></string>")));
        // A failed load, whether from truncated XML or from the wrong root element, leaves the
        // texts of the last good load in place.
        QVERIFY(!table.load(QByteArrayLiteral("<string><s id=\"1\">uno</s><s id=\"2\">")));
        QVERIFY(!table.load(QByteArrayLiteral("<strings><s id=\"1\">uno</s></strings>")));
        QCOMPARE(table.text(1), QStringLiteral("one"));
        // A good load replaces the ids it holds and keeps the others: id 1 survives, and id 2
        // becomes the new text.
        QVERIFY(table.load(QByteArrayLiteral("<string><s id=\"2\">deux</s></string>")));
        QCOMPARE(table.text(1), QStringLiteral("one"));
        QCOMPARE(table.text(2), QStringLiteral("deux"));
    }

    void expandsReferences()
    {
        StringTable table;
        QVERIFY(table.load(QStringLiteral("<string><s id=\"3\">1.3.3</s><s id=\"1048\">提示</s></string>").toUtf8()));
        // %strN% becomes the text of id N. An unknown id such as 99 becomes empty, and a marker
        // without digits stays as written.
        QCOMPARE(table.expand(QStringLiteral("Version:%str3%")), QStringLiteral("Version:1.3.3"));
        QCOMPARE(table.expand(QStringLiteral("%str1048%%str3%-%str99%")), QStringLiteral("提示1.3.3-"));
        QCOMPARE(table.expand(QStringLiteral("100% %strx%")), QStringLiteral("100% %strx%"));
    }
};

QTEST_MAIN(TestStringTables)
#include "test_stringtables.moc"
