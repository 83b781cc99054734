/*
 * Checks that logging configured through Log::configure writes UTF-8 Chinese text, level and
 * repository-relative source location into movira.log. The first test copies the shipped
 * configuration into a temporary program folder, forces the C locale, logs two messages and reads
 * the file back. The other two give a folder with no configuration: configure then reports false,
 * yet messages still reach movira.log in the log folder.
 */
#include "core/common/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

// The shipped configuration writes UTF-8 Chinese text with the repository-relative source location,
// whatever the C locale is.
class TestLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedConfigurationWritesChineseUnderTheCLocale()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        QVERIFY(QFile::copy(QStringLiteral(MOVIRA_SOURCE_DIR "/dist/log4cxx.properties"),
                            programDir + QStringLiteral("log4cxx.properties")));
        // The C locale is set before configuring, so the check covers the locale the Chinese text
        // has to survive.
        std::setlocale(LC_ALL, "C");
        QVERIFY(Log::configure(programDir, programDir));
        MLOG_INFO(QStringLiteral("初始化数据库"));
        MLOG_DEBUG(QStringLiteral("打开数据库错误:%1").arg(26));

        QFile log(programDir + QStringLiteral("movira.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // INFO is followed by two spaces where DEBUG takes one, so both level names fill the same
        // width; the line number after the colon is not checked.
        QVERIFY2(text.contains(QStringLiteral("INFO  tests/core/test_log.cpp:")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("初始化数据库")));
        QVERIFY(text.contains(QStringLiteral("DEBUG tests/core/test_log.cpp:")));
        // The function name and a dash come before the message, and %1 has already been filled
        // with 26 when the message is logged.
        QVERIFY(text.contains(QStringLiteral("shippedConfigurationWritesChineseUnderTheCLocale - 打开数据库错误:26")));
    }

    void missingConfigurationIsNotAnError()
    {
        QTemporaryDir dir;
        // A folder without log4cxx.properties makes configure return false; the test asks only for
        // that result.
        QVERIFY(!Log::configure(dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/')));
    }

    // Without a configuration file the shipped one applies, built in: the same file in the log folder.
    void missingConfigurationLogsAsShipped()
    {
        QTemporaryDir config;
        QTemporaryDir logs;
        // The result is ignored here; the test above shows it is false.
        Log::configure(config.path() + QLatin1Char('/'), logs.path() + QLatin1Char('/'));
        MLOG_INFO(QStringLiteral("显示主界面"));

        QFile log(logs.filePath(QStringLiteral("movira.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains(QStringLiteral("INFO  tests/core/test_log.cpp:")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("missingConfigurationLogsAsShipped - 显示主界面")));
        // The config folder stays empty, so the built-in configuration is not written out there.
        QVERIFY(QDir(config.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
