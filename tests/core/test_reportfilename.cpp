/*
 * Table-driven checks of ReportFileName's string functions. suggested builds a PDF name from a
 * person's name and a start time, and forBatch adds the data file's base name to these.
 * withPdfExtension completes a typed path, and numbered puts a counter before the extension. Each
 * row pairs inputs with the exact expected text, so any change to the cleaning rules shows up as a
 * failing row.
 */
#include "core/report/reportfilename.h"

#include <QTest>

class TestReportFileName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suggested_data();
    void suggested();
    void withPdfExtension_data();
    void withPdfExtension();
    void forBatch_data();
    void forBatch();
    void numbered();
};

void TestReportFileName::suggested_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("file");
    // Colons in the time become '-', and the parts are joined with one space.
    QTest::newRow("name and start") << QStringLiteral("陈梅") << QStringLiteral("2026-12-10 09:00:00")
                                    << QStringLiteral("陈梅 2026-12-10 09-00-00.pdf");
    QTest::newRow("separators and patterns")
        << QStringLiteral("a/b\\c*d?e\"f<g>h|i") << QString() << QStringLiteral("a-b-c-d-e-f-g-h-i.pdf");
    // Replacing the separators gives '..-..-etc-x', and stripping the leading dots then gives
    // '-..-etc-x'.
    QTest::newRow("climbing out of the folder")
        << QStringLiteral("../../etc/x") << QString() << QStringLiteral("-..-etc-x.pdf");
    // Tab and newline become plain blanks, and blanks at the ends of each part are trimmed.
    QTest::newRow("control characters and blanks") << QStringLiteral("  Zhang\tWei\n") << QStringLiteral(" 2026-01-02 ")
                                                   << QStringLiteral("Zhang Wei 2026-01-02.pdf");
    QTest::newRow("hidden file") << QStringLiteral(".profile") << QString() << QStringLiteral("profile.pdf");
    QTest::newRow("nothing known") << QString() << QString() << QStringLiteral("心电分析报告.pdf");
    // A name that is only dots is empty once its leading dots go, so the fallback title is used.
    QTest::newRow("only dots") << QStringLiteral("...") << QString() << QStringLiteral("心电分析报告.pdf");
}

void TestReportFileName::suggested()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    QFETCH(QString, file);
    // The third argument is the title used when nothing usable is left.
    QCOMPARE(ReportFileName::suggested(name, start, QStringLiteral("心电分析报告")), file);
}

void TestReportFileName::withPdfExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("written");
    QTest::newRow("typed without extension") << QStringLiteral("/tmp/report") << QStringLiteral("/tmp/report.pdf");
    QTest::newRow("has it") << QStringLiteral("/tmp/report.pdf") << QStringLiteral("/tmp/report.pdf");
    // Only a '.pdf' suffix on the last path part counts, in any letter case. '.v2' gets '.pdf'
    // added, and so does a folder named 'a.pdf'.
    QTest::newRow("has it in capitals") << QStringLiteral("/tmp/report.PDF") << QStringLiteral("/tmp/report.PDF");
    QTest::newRow("another extension") << QStringLiteral("/tmp/report.v2") << QStringLiteral("/tmp/report.v2.pdf");
    QTest::newRow("folder named like a PDF")
        << QStringLiteral("/tmp/a.pdf/report") << QStringLiteral("/tmp/a.pdf/report.pdf");
}

void TestReportFileName::withPdfExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, written);
    QCOMPARE(ReportFileName::withPdfExtension(path), written);
}

void TestReportFileName::forBatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QString>("file");
    QTest::newRow("all three") << QStringLiteral("陈梅") << QStringLiteral("2026-12-10 09:00:00")
                               << QStringLiteral("20261210090000_01.rcd")
                               << QStringLiteral("陈梅 2026-12-10 09-00-00 20261210090000_01.pdf");
    QTest::newRow("data file with path parts")
        << QStringLiteral("Li") << QString() << QStringLiteral("../x/..\\y.rcd") << QStringLiteral("Li ..-x-..-y.pdf");
    QTest::newRow("data file without extension")
        << QString() << QStringLiteral("2026-01-02") << QStringLiteral("rec") << QStringLiteral("2026-01-02 rec.pdf");
    QTest::newRow("only a hidden data file")
        << QString() << QString() << QStringLiteral(".rcd") << QStringLiteral("rcd.pdf");
    QTest::newRow("nothing known") << QString() << QString() << QString() << QStringLiteral("心电分析报告.pdf");
}

void TestReportFileName::forBatch()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    QFETCH(QString, dataFile);
    QFETCH(QString, file);
    QCOMPARE(ReportFileName::forBatch(name, start, dataFile, QStringLiteral("心电分析报告")), file);
    // Whatever the inputs, a batch name never holds a separator that could point into another
    // folder.
    QVERIFY(!file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\')));
}

void TestReportFileName::numbered()
{
    QCOMPARE(ReportFileName::numbered(QStringLiteral("陈梅 2026.pdf"), 2), QStringLiteral("陈梅 2026 (2).pdf"));
    // The counter goes before the extension as ' (n)', and the extension is written back in lower
    // case, so '.PDF' comes out as '.pdf'.
    QCOMPARE(ReportFileName::numbered(QStringLiteral("a.PDF"), 11), QStringLiteral("a (11).pdf"));
}

QTEST_MAIN(TestReportFileName)
#include "test_reportfilename.moc"
