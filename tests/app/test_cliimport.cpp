#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The recorder, import and catalogue commands of movira-cli on a folder made by the recorder simulator.
class TestCliImport : public QObject
{
    Q_OBJECT

private:
    struct Result
    {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    static Result run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(60000);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
    Result cli(const QStringList& args) const
    {
        return run(QStringLiteral(MOVIRA_CLI_PATH),
                   QStringList{QStringLiteral("--program-dir"), m_programDir->path()} + args);
    }
    void simulate(const QStringList& args) const
    {
        QCOMPARE(run(QStringLiteral(MOVIRA_RECORDER_SIM_PATH), QStringList{m_recorderDir->path()} + args).code, 0);
    }

    std::unique_ptr<QTemporaryDir> m_programDir;
    std::unique_ptr<QTemporaryDir> m_recorderDir;

private Q_SLOTS:
    void init()
    {
        m_programDir = std::make_unique<QTemporaryDir>();
        m_recorderDir = std::make_unique<QTemporaryDir>();
    }

    void recorderInfoAndClock()
    {
        simulate({QStringLiteral("--duration"), QStringLiteral("2")});
        const Result info = cli({QStringLiteral("recorder"), QStringLiteral("info"), m_recorderDir->path()});
        QCOMPARE(info.code, 0);
        QCOMPARE(info.out, QByteArray("QTR-205A0012345\tHW2.1 FW3.4\taccepted\n"));
        QCOMPARE(cli({QStringLiteral("recorder"), QStringLiteral("sync-clock"), m_recorderDir->path()}).code, 0);
        QFile clock(m_recorderDir->filePath(QStringLiteral("time.txt")));
        QVERIFY(clock.open(QIODevice::ReadOnly));
        QVERIFY(
            QRegularExpression(QStringLiteral("^20\\d{12}$")).match(QString::fromLatin1(clock.readAll())).hasMatch());
        QCOMPARE(cli({QStringLiteral("recorder"), QStringLiteral("info"), m_programDir->path()}).code, 1);
    }

    // Each file error names the file, so the user knows which one to look at.
    void fileErrorsNameThePath()
    {
        const QString identity = m_recorderDir->filePath(QStringLiteral("ecg_config.dat"));
        QFile bad(identity);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("short");
        bad.close();
        const QString root = m_recorderDir->path();
        const QString missing = m_programDir->filePath(QStringLiteral("gone"));
        const std::pair<QStringList, QString> cases[] = {
            {{QStringLiteral("recorder"), QStringLiteral("info"), root},
             identity + QStringLiteral(": 配置文件信息错误")},
            {{QStringLiteral("import"), root, QStringLiteral("--user"), QStringLiteral("1")},
             identity + QStringLiteral(": 配置文件信息错误")},
            {{QStringLiteral("recorder"), QStringLiteral("sync-clock"), missing},
             missing + QStringLiteral("/time.txt: ")},
        };
        for (const auto& [args, expected] : cases) {
            const Result result = cli(args);
            QCOMPARE(result.code, 1);
            QVERIFY2(result.err.contains(expected.toUtf8()), result.err.constData());
        }
    }

    void unansweredQuestionFails()
    {
        simulate({QStringLiteral("--duration"), QStringLiteral("2")});
        const Result r =
            cli({QStringLiteral("import"), m_recorderDir->path(), QStringLiteral("--user"), QStringLiteral("7"),
                 QStringLiteral("--user-type"), QStringLiteral("3"), QStringLiteral("--no-merge")});
        QCOMPARE(r.code, 1);
        QVERIFY(
            QString::fromUtf8(r.err).contains(QStringLiteral("登录用户是机构用户,是否加载数据，共有1个心电数据文件!")));
        QCOMPARE(QDir(m_recorderDir->path()).entryList({QStringLiteral("*.rcd")}).size(), 1);
    }

    // --yes answers the load question and the binding question, whatever language their texts are in;
    // the binding itself needs the service and is refused.
    void yesAnswersTheQuestions_data()
    {
        QTest::addColumn<QStringList>("account");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("leftOnRecorder");
        QTest::addColumn<QString>("told");
        QTest::newRow("load question") << QStringList{QStringLiteral("--user-type"), QStringLiteral("3")} << 0 << 0
                                       << QString();
        QTest::newRow("binding question") << QStringList{QStringLiteral("--user-type"), QStringLiteral("4"),
                                                         QStringLiteral("--bound-device"), QString()}
                                          << 1 << 1 << QStringLiteral("binding QTR-205A0012345 needs the service");
    }
    void yesAnswersTheQuestions()
    {
        QFETCH(QStringList, account);
        QFETCH(int, code);
        QFETCH(int, leftOnRecorder);
        QFETCH(QString, told);
        simulate({QStringLiteral("--duration"), QStringLiteral("2")});
        const Result r = cli(QStringList{QStringLiteral("import"), m_recorderDir->path(), QStringLiteral("--user"),
                                         QStringLiteral("7"), QStringLiteral("--no-merge"), QStringLiteral("--yes")}
                             + account);
        QCOMPARE(r.code, code);
        QVERIFY2(QString::fromUtf8(r.err).contains(told), r.err.constData());
        QCOMPARE(QDir(m_recorderDir->path()).entryList({QStringLiteral("*.rcd")}).size(), leftOnRecorder);
    }

    void mergeImportThenList()
    {
        // Three segments of one 2-hour recording: merged into one file, long enough for automatic upload.
        simulate({QStringLiteral("--duration"), QStringLiteral("7200"), QStringLiteral("--segments"),
                  QStringLiteral("3"), QStringLiteral("--rate"), QStringLiteral("250"), QStringLiteral("--flags"),
                  QStringLiteral("100000000000"), QStringLiteral("--start"), QStringLiteral("2024-03-01 10:00:00")});
        const Result r =
            cli({QStringLiteral("import"), m_recorderDir->path(), QStringLiteral("--user"), QStringLiteral("7"),
                 QStringLiteral("--merge"), QStringLiteral("--subject-name"), QStringLiteral("张三")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("20240301100000R.rcd"));
        QVERIFY(QDir(m_recorderDir->path()).entryList({QStringLiteral("*.rcd")}).isEmpty());

        const Result list = cli({QStringLiteral("catalogue"), QStringLiteral("list"), QStringLiteral("--user"),
                                 QStringLiteral("7"), QStringLiteral("--json")});
        QCOMPARE(list.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(list.out).array();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.at(0).toObject();
        QCOMPARE(row.value(QStringLiteral("fileName")).toString(), QStringLiteral("20240301100000R.rcd"));
        QCOMPARE(row.value(QStringLiteral("seconds")).toInt(), 7200);
        QCOMPARE(row.value(QStringLiteral("duration")).toString(), QStringLiteral("02:00:00"));
        QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("未上传"));
        QCOMPARE(row.value(QStringLiteral("personName")).toString(), QStringLiteral("张三"));
        QCOMPARE(row.value(QStringLiteral("bytes")).toInt(), 500 + 7200 * 250 * 2);

        const Result uploaded = cli({QStringLiteral("catalogue"), QStringLiteral("list"), QStringLiteral("--user"),
                                     QStringLiteral("7"), QStringLiteral("--status"), QStringLiteral("uploaded")});
        QCOMPARE(uploaded.code, 0);
        QVERIFY(uploaded.out.isEmpty());
        QCOMPARE(cli({QStringLiteral("catalogue"), QStringLiteral("list"), QStringLiteral("--user"),
                      QStringLiteral("7"), QStringLiteral("--status"), QStringLiteral("bogus")})
                     .code,
                 2);
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "test_cliimport.moc"
