#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/common/textcodec.h"
#include "core/db/dbcontrol.h"
#include "support/testpaths.h"
#include "ui/app/moviramodule.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The desktop program's outer loop: the main window is rebuilt from freshly read settings while the
// database stays open, and only one copy runs per program directory.
class TestMoviraModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rebuildKeepsTheDatabaseOpen()
    {
        QTemporaryDir dir;
        CMoviraModule module;
        QVERIFY(module.Init(dir.path()));
        QCOMPARE(ProgramPaths::instance().programDir(), dir.path() + QLatin1Char('/'));

        QList<bool> openDuringRun;
        QList<UiResources::Language> languages;
        QList<bool> autoLogins;
        const QList<int> endCodes{CMoviraModule::kRebuild, CMoviraModule::kRebuild, CMoviraModule::kLeave};
        module.setWindowRunner([&] {
            openDuringRun.append(DbControl::connection().isOpen());
            languages.append(UiResources::instance().language());
            autoLogins.append(module.windowOptions().autoLogin);
            // The settings page saves a new language before it ends the window for a rebuild.
            AppSettings::WriteValue(QStringLiteral("DEFAULT"), QStringLiteral("LANGUAGE"),
                                    languages.size() == 1 ? QStringLiteral("1") : QStringLiteral("2"));
            return endCodes.at(openDuringRun.size() - 1);
        });
        QCOMPARE(module.Main(), CMoviraModule::kLeave);
        QCOMPARE(module.windowsBuilt(), 3);
        QCOMPARE(openDuringRun, (QList<bool>{true, true, true}));
        QCOMPARE(languages,
                 (QList<UiResources::Language>{UiResources::Language::SimplifiedChinese, UiResources::Language::English,
                                               UiResources::Language::TraditionalChinese}));
        // A rebuilt window keeps whoever is logged in, nobody after a logout: it never logs in by itself.
        QCOMPARE(autoLogins, (QList<bool>{true, false, false}));
        QVERIFY(!DbControl::connection().isOpen());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("movira.db"))));
    }

    // Recorders that write GBK are read alike by the desktop program and the command-line tool.
    void configuredAnsiEncodingIsApplied()
    {
        QTemporaryDir dir;
        CMoviraModule module;
        QVERIFY(module.Init(dir.path()));
        QFile ini(dir.filePath(QStringLiteral("MOVIRA.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[DEFAULT]\nLANGUAGE=0\nAnsiEncoding=GBK\n");
        ini.close();
        QString during;
        module.setWindowRunner([&during] {
            during = TextCodec::encoding();
            return CMoviraModule::kLeave;
        });
        QCOMPARE(module.Main(), CMoviraModule::kLeave);
        TextCodec::setEncoding(QString());
        QCOMPARE(during, QStringLiteral("GBK"));
    }

    void secondCopyInTheSameFolderIsRefused()
    {
        QTemporaryDir dir;
        CMoviraModule first;
        first.Init(dir.path());
        int secondResult = 0;
        int secondWindows = -1;
        bool firstDatabaseOpen = false;
        QStringList notice;
        first.setWindowRunner([&] {
            CMoviraModule second;
            second.Init(dir.path());
            second.setNotice([&notice](const QString& text, const QString& caption) { notice << caption << text; });
            second.setWindowRunner([] { return CMoviraModule::kLeave; });
            secondResult = second.Main();
            secondWindows = second.windowsBuilt();
            firstDatabaseOpen = DbControl::connection().isOpen();
            return CMoviraModule::kLeave;
        });
        QCOMPARE(first.Main(), CMoviraModule::kLeave);
        QCOMPARE(secondResult, 1);
        QCOMPARE(secondWindows, 0);
        // The refused copy touched nothing: the first one's database was still open.
        QVERIFY(firstDatabaseOpen);
        QCOMPARE(notice, (QStringList{QStringLiteral("提示"), QStringLiteral("程序已经在运行中，不能重复启动！!")}));
    }

    void twoProgramCopies()
    {
#ifndef MOVIRA_PATH
        QSKIP("the desktop program is not built");
#else
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("movira"));
        QVERIFY(QFile::copy(QStringLiteral(MOVIRA_PATH), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // The database is opened after the single-instance check: once it exists the first copy runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("movira.db"))), 20000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.readAllStandardError())
                    .contains(QStringLiteral("程序已经在运行中，不能重复启动！!")));
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
#endif
    }
};

QTEST_MAIN(TestMoviraModule)
#include "test_moviramodule.moc"
