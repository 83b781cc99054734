/*
 * Checks DetailCompleteness::percent on six-entry lists, where each non-empty entry adds a sixth
 * and the result is truncated to a whole percent.
 */
#include "core/data/detailcompleteness.h"

#include <QTest>

class TestDetailCompleteness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percent_data()
    {
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<int>("expected");
        const QString x = QStringLiteral("x");
        QTest::newRow("none") << QStringList(6, QString()) << 0;
        // One of six gives 100 / 6 = 16.67, truncated to 16 rather than rounded to 17; in the same
        // way four of six gives 66, not 67.
        QTest::newRow("one") << QStringList{x, {}, {}, {}, {}, {}} << 16;
        QTest::newRow("two") << QStringList{x, {}, {}, {}, {}, x} << 33;
        QTest::newRow("three") << QStringList{{}, x, {}, x, {}, x} << 50;
        // Name, identity card, telephone and city, as the form requires them.
        QTest::newRow("required only") << QStringList{x, x, x, {}, x, {}} << 66;
        QTest::newRow("five") << QStringList{x, x, x, x, x, {}} << 83;
        QTest::newRow("all") << QStringList(6, x) << 100;
        // A blank counts as filled in: the service stored what was typed.
        QTest::newRow("blank is filled") << QStringList{QStringLiteral(" "), {}, {}, {}, {}, {}} << 16;
    }
    void percent()
    {
        QFETCH(QStringList, details);
        QFETCH(int, expected);
        QCOMPARE(DetailCompleteness::percent(details), expected);
    }
};

QTEST_APPLESS_MAIN(TestDetailCompleteness)
#include "test_detailcompleteness.moc"
