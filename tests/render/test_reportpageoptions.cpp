/*
 * Writes a settings file into a temporary program directory, loads it through AppSettings and
 * checks the titles, footer and three switches that ReportPageOptions::fromSettings derives from
 * it. Each data row supplies the body of the [SERVER] section together with the expected subtitle,
 * footer and one flag for all three switches. The steps must run in a fixed order: point
 * ProgramPaths at the directory, rewrite the ini, call Read, then build the options.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/common/uitext.h"
#include "render/report/reportpageoptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The summary page's titles, footer and switches as the options page leaves them in the settings.
class TestReportPageOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromSettings_data();
    void fromSettings();

private:
    // One directory serves every row, and each row rewrites the same ini file in it.
    QTemporaryDir m_dir;
};

void TestReportPageOptions::fromSettings_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<bool>("switches");
    QTest::newRow("nothing set") << QByteArray() << UiText::text(5002) << UiText::text(5004) << false;
    QTest::newRow("all set") << QByteArray("ReportTitle2=Holter\nFooter=Clinic\nReportShowEndTime=1\n"
                                           "ShowJianKangZhiDao=1\nShowYiShengQianMing=1\n")
                             << QStringLiteral("Holter") << QStringLiteral("Clinic") << true;
    // Only the exact value 1 turns a switch on: "true", "01" and "2" all leave it off.
    QTest::newRow("switches not exactly 1") << QByteArray("ReportShowEndTime=true\nShowJianKangZhiDao=01\n"
                                                          "ShowYiShengQianMing=2\n")
                                            << UiText::text(5002) << UiText::text(5004) << false;
}

void TestReportPageOptions::fromSettings()
{
    QFETCH(QByteArray, server);
    QFETCH(QString, subtitle);
    QFETCH(QString, footer);
    QFETCH(bool, switches);
    ProgramPaths::instance().setProgramDir(m_dir.path());
    QFile ini(QDir(m_dir.path()).filePath(QStringLiteral("MOVIRA.ini")));
    // Truncating stops a shorter row from keeping the tail of the longer row written before it.
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Every row gets the same [DEFAULT] section; the row's bytes become the body of [SERVER].
    ini.write("[DEFAULT]\nLANGUAGE=0\n[SERVER]\n" + server);
    ini.close();
    QVERIFY(AppSettings::instance().Read());
    const ReportPageOptions options = ReportPageOptions::fromSettings();
    // Nobody is logged in: the maker's name.
    QCOMPARE(options.title, UiText::text(5001));
    QCOMPARE(options.subtitle, subtitle);
    QCOMPARE(options.footer, footer);
    // The rows set or clear all three switches together, so one flag checks each of them.
    QCOMPARE(options.showEndTime, switches);
    QCOMPARE(options.showGuidance, switches);
    QCOMPARE(options.showSignature, switches);
}

QTEST_GUILESS_MAIN(TestReportPageOptions)
#include "test_reportpageoptions.moc"
