/*
 * Tests the recorder, import and catalogue commands of movira-cli on folders filled by the
 * recorder simulator, with both run as child processes. init gives each test a new program folder
 * and a new recorder folder. simulate fills the recorder folder, and cli runs the CLI with
 * --program-dir pointed at the program folder and can cap the file size the child may write. The
 * tests then check exit codes, stdout and stderr, the recordings left on the recorder, and the
 * catalogue the program folder keeps, including failure paths made by damaging files or folders
 * before an import.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// The recorder, import and catalogue commands of movira-cli on a folder made by the recorder simulator.
class TestCliImport : public QObject
{
    Q_OBJECT

private:
    // The code starts at -1, and the result always takes exitCode once the process has been waited
    // for.
    struct Result
    {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    // fileSizeLimit > 0: no file the program writes may grow past that many bytes (a full disk).
    static Result run(const QString& program, const QStringList& args, rlim_t fileSizeLimit = 0)
    {
        // The process has no stdin input: a command that asks a question gets no answer.
        QProcess process;
        if (fileSizeLimit > 0) {
            // The modifier runs in the child between fork and exec, so the limit binds only the
            // started program and not the test.
            process.setChildProcessModifier([fileSizeLimit] {
                // The soft and the hard limit are both set, so the child cannot raise its own
                // limit again.
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN); // writes past the limit fail with EFBIG instead
            });
        }
        process.start(program, args);
        // Waits up to 60 seconds, enough for the long simulated recordings and their analysis.
        process.waitForFinished(60000);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // The --program-dir option goes before the command's own arguments, so every command works on
    // this test's program folder.
    Result cli(const QStringList& args, rlim_t fileSizeLimit = 0) const
    {
        return run(QStringLiteral(MOVIRA_CLI_PATH),
                   QStringList{QStringLiteral("--program-dir"), m_programDir->path()} + args, fileSizeLimit);
    }
    // The simulator takes the recorder folder as its first argument, followed by the shape of the
    // recording, and must exit 0.
    void simulate(const QStringList& args) const
    {
        QCOMPARE(run(QStringLiteral(MOVIRA_RECORDER_SIM_PATH), QStringList{m_recorderDir->path()} + args).code, 0);
    }

    // Held by pointer so that init can replace both folders before each test, which deletes the
    // old ones and leaves no state behind.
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
        // A two-second recording is enough for info and sync-clock, which read the recorder's
        // identity and clock.
        simulate({QStringLiteral("--duration"), QStringLiteral("2")});
        const Result info = cli({QStringLiteral("recorder"), QStringLiteral("info"), m_recorderDir->path()});
        QCOMPARE(info.code, 0);
        // Serial number, hardware and firmware versions, and the identity's status, separated by
        // tabs.
        QCOMPARE(info.out, QByteArray("QTR-205A0012345\tHW2.1 FW3.4\taccepted\n"));
        QCOMPARE(cli({QStringLiteral("recorder"), QStringLiteral("sync-clock"), m_recorderDir->path()}).code, 0);
        QFile clock(m_recorderDir->filePath(QStringLiteral("time.txt")));
        QVERIFY(clock.open(QIODevice::ReadOnly));
        // sync-clock writes the current time to time.txt as fourteen digits starting with 20, with
        // no line end.
        QVERIFY(
            QRegularExpression(QStringLiteral("^20\\d{12}$")).match(QString::fromLatin1(clock.readAll())).hasMatch());
        // The program folder is no recorder, so info fails with status 1.
        QCOMPARE(cli({QStringLiteral("recorder"), QStringLiteral("info"), m_programDir->path()}).code, 1);
    }

    // Each file error names the file, so the user knows which one to look at.
    void fileErrorsNameThePath()
    {
        // Five bytes are too short to be an identity file, so reading it fails.
        const QString identity = m_recorderDir->filePath(QStringLiteral("ecg_config.dat"));
        QFile bad(identity);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("short");
        bad.close();
        const QString root = m_recorderDir->path();
        const QString missing = m_programDir->filePath(QStringLiteral("gone"));
        // Each case pairs a command with the start of its error text: a path, then the reason, so
        // the failing file is named.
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
        // A user of type 3 is asked whether to load the data, and with no --yes and no answer on
        // stdin the import must fail.
        const Result r =
            cli({QStringLiteral("import"), m_recorderDir->path(), QStringLiteral("--user"), QStringLiteral("7"),
                 QStringLiteral("--user-type"), QStringLiteral("3"), QStringLiteral("--no-merge")});
        QCOMPARE(r.code, 1);
        QVERIFY(
            QString::fromUtf8(r.err).contains(QStringLiteral("登录用户是机构用户,是否加载数据，共有1个心电数据文件!")));
        // The recording stays on the recorder, since nothing was imported.
        QCOMPARE(QDir(m_recorderDir->path()).entryList({QStringLiteral("*.rcd")}).size(), 1);
    }

    // A file the store cannot take by its name stays on the recorder, and stderr names it, every byte
    // shown, also when it is the only file there.
    void unacceptableNameIsNamedOnStderr_data()
    {
        QTest::addColumn<bool>("withRecording");
        QTest::newRow("beside a recording") << true;
        QTest::newRow("alone") << false;
    }
    void unacceptableNameIsNamedOnStderr()
    {
        QFETCH(bool, withRecording);
        simulate({QStringLiteral("--duration"), QStringLiteral("2")});
        for (const QString& name : QDir(m_recorderDir->path()).entryList({QStringLiteral("*.rcd")})) {
            // With a recording wanted, || stops before the remove, so the simulated file stays;
            // alone, every simulated recording is deleted.
            QVERIFY(withRecording || QFile::remove(m_recorderDir->filePath(name)));
        }
        // The name holds a byte that is not valid UTF-8 and a control character, so the store
        // cannot take it.
        const QByteArray bad = QFile::encodeName(m_recorderDir->path())
                               + "/2024\xff\x1b"
                                 "0301100R.rcd";
        FILE* file = std::fopen(bad.constData(), "wb");
        QVERIFY(file);
        // 4000 bytes give the file a body of some size, as a real recording has.
        std::fwrite(QByteArray(4000, 'z').constData(), 1, 4000, file);
        std::fclose(file);

        const Result r = cli({QStringLiteral("import"), m_recorderDir->path(), QStringLiteral("--user"),
                              QStringLiteral("7"), QStringLiteral("--no-merge")});
        // Checked before the unlink below, which the name requires, because QTemporaryDir could
        // not remove it.
        const bool left = ::access(bad.constData(), F_OK) == 0;
        ::unlink(bad.constData()); // a name QTemporaryDir could not remove
        QVERIFY(left);
        QVERIFY2(
            QString::fromUtf8(r.err).contains(QStringLiteral(
                "不符合要求的文件名: 文件2024\\xff\\x1b0301100R.rcd不会上传。如有用则联系开发商，无用请手动删除!\n")),
            r.err.constData());
        // Afterwards no .rcd is left: the good recording, when there was one, was imported and
        // removed from the recorder, and the bad one was unlinked above.
        QCOMPARE(QDir(m_recorderDir->path()).entryList({QStringLiteral("*.rcd")}).size(), 0);
    }

    // --yes answers the load question and the binding question, whatever language their texts are in;
    // the binding itself needs the service and is refused.
    void yesAnswersTheQuestions_data()
    {
        QTest::addColumn<QStringList>("account");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("leftOnRecorder");
        QTest::addColumn<QString>("told");
        // Type 3 gets the load question, and --yes answers it: the import succeeds and leaves
        // nothing on the recorder.
        QTest::newRow("load question") << QStringList{QStringLiteral("--user-type"), QStringLiteral("3")} << 0 << 0
                                       << QString();
        // Type 4 with an empty bound device gets the binding question; --yes agrees to bind, but
        // binding needs the service, so the run exits 1 and the recording stays.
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

    // The exit status says whether every recording that was offered ended up stored and catalogued.
    void importFailuresExitOne_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("leftOnRecorder");
        // Each fault is tried both with --merge and with --no-merge, since the two import paths
        // differ.
        for (const bool merge : {false, true}) {
            const char* kind = merge ? "merge" : "plain";
            QTest::addRow("%s, imported", kind) << "none" << merge << 0 << 0;
            QTest::addRow("%s, empty recorder", kind) << "empty" << merge << 0 << 0;
            // In every failing case both simulated segments stay on the recorder.
            QTest::addRow("%s, store folder cannot be made", kind) << "store" << merge << 1 << 2;
            QTest::addRow("%s, damaged database", kind) << "database" << merge << 1 << 2;
            QTest::addRow("%s, write error", kind) << "disk full" << merge << 1 << 2;
            QTest::addRow("%s, no leads", kind) << "no leads" << merge << 1 << 2;
        }
    }
    void importFailuresExitOne()
    {
        QFETCH(QString, fault);
        QFETCH(bool, merge);
        QFETCH(int, code);
        QFETCH(int, leftOnRecorder);
        // Two segments of 8 leads at 500 Hz, 20 s each: 160500 bytes per file.
        simulate(
            {QStringLiteral("--duration"), QStringLiteral("40"), QStringLiteral("--segments"), QStringLiteral("2")});
        const QDir recorder(m_recorderDir->path());
        rlim_t fileSizeLimit = 0;
        if (fault == QLatin1String("no leads")) {
            // A damaged header: the twelve lead flags (from byte 272) all say "not stored".
            for (const QString& name : recorder.entryList({QStringLiteral("*.rcd")})) {
                QFile file(recorder.filePath(name));
                QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(272));
                // Writes twelve '0' characters over the twelve flags; the write must take all 12
                // bytes.
                QCOMPARE(file.write(QByteArray(12, '0')), qint64(12));
            }
        } else if (fault == QLatin1String("empty")) {
            for (const QString& name : recorder.entryList({QStringLiteral("*.rcd")})) {
                QVERIFY(QFile::remove(recorder.filePath(name)));
            }
        } else if (fault == QLatin1String("store")) {
            // A file where the user's folder of the store would go.
            QFile blocker(m_programDir->filePath(QStringLiteral("7")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (fault == QLatin1String("database")) {
            QFile database(m_programDir->filePath(QStringLiteral("movira.db")));
            QVERIFY(database.open(QIODevice::WriteOnly));
            // 16384 bytes of one repeated value replace movira.db, so the database cannot be read.
            database.write(QByteArray(16384, '\x5a'));
        } else if (fault == QLatin1String("disk full")) {
            // The database exists already; only the copies outgrow the limit.
            QCOMPARE(cli({QStringLiteral("catalogue"), QStringLiteral("list"), QStringLiteral("--user"),
                          QStringLiteral("7")})
                         .code,
                     0);
            // 100000 bytes is below the 160500 of each copy, so every copy fails to write.
            fileSizeLimit = 100000;
        }
        const Result r = cli({QStringLiteral("import"), m_recorderDir->path(), QStringLiteral("--user"),
                              QStringLiteral("7"), merge ? QStringLiteral("--merge") : QStringLiteral("--no-merge")},
                             fileSizeLimit);
        // On failure the message is stderr, which tells which fault the import met.
        QVERIFY2(r.code == code, r.err.constData());
        QCOMPARE(recorder.entryList({QStringLiteral("*.rcd")}).size(), leftOnRecorder);
        if (code != 0) {
            // Each failure says on stderr what was not imported.
            QVERIFY2(r.err.contains("not imported"), r.err.constData());
        }
    }

    void mergeImportThenList()
    {
        // Three segments of one 2-hour recording: merged into one file, long enough for automatic upload.
        simulate({QStringLiteral("--duration"), QStringLiteral("7200"), QStringLiteral("--segments"),
                  QStringLiteral("3"), QStringLiteral("--rate"), QStringLiteral("250"), QStringLiteral("--flags"),
                  QStringLiteral("100000000000"), QStringLiteral("--start"), QStringLiteral("2024-03-01 10:00:00")});
        // The subject name is stored with the recording and appears again in the catalogue.
        const Result r =
            cli({QStringLiteral("import"), m_recorderDir->path(), QStringLiteral("--user"), QStringLiteral("7"),
                 QStringLiteral("--merge"), QStringLiteral("--subject-name"), QStringLiteral("张三")});
        QCOMPARE(r.code, 0);
        // The merged file is named after the start of the recording, 2024-03-01 10:00:00, followed
        // by R.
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
        // 7200 seconds are shown as 02:00:00.
        QCOMPARE(row.value(QStringLiteral("duration")).toString(), QStringLiteral("02:00:00"));
        // The status is the text for not yet uploaded; a recording that has just been imported has
        // not been sent anywhere.
        QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("未上传"));
        QCOMPARE(row.value(QStringLiteral("personName")).toString(), QStringLiteral("张三"));
        // One lead at 250 Hz with 2 bytes per sample over 7200 s: 500 + 3600000 = 3600500 bytes.
        QCOMPARE(row.value(QStringLiteral("bytes")).toInt(), 500 + 7200 * 250 * 2);

        const Result uploaded = cli({QStringLiteral("catalogue"), QStringLiteral("list"), QStringLiteral("--user"),
                                     QStringLiteral("7"), QStringLiteral("--status"), QStringLiteral("uploaded")});
        QCOMPARE(uploaded.code, 0);
        // Filtering on uploaded yields no rows, and in text form no output at all, but still exits
        // 0.
        QVERIFY(uploaded.out.isEmpty());
        // An unknown status value is a usage error, status 2.
        QCOMPARE(cli({QStringLiteral("catalogue"), QStringLiteral("list"), QStringLiteral("--user"),
                      QStringLiteral("7"), QStringLiteral("--status"), QStringLiteral("bogus")})
                     .code,
                 2);
    }

    // The recordings just stored are analysed before the command returns, one line each; a script in a
    // hurry leaves that to the desktop program.
    void importAnalysesWhatItStored_data()
    {
        QTest::addColumn<bool>("analyse");
        QTest::newRow("analysed") << true;
        QTest::newRow("--no-analysis") << false;
    }
    void importAnalysesWhatItStored()
    {
        QFETCH(bool, analyse);
        // Two segments of a 600 s recording, with --no-merge, are stored as two files, so two
        // analysis lines are expected.
        simulate({QStringLiteral("--duration"), QStringLiteral("600"), QStringLiteral("--segments"),
                  QStringLiteral("2"), QStringLiteral("--start"), QStringLiteral("2024-03-01 10:00:00")});
        QStringList args{QStringLiteral("import"), m_recorderDir->path(),        QStringLiteral("--user"),
                         QStringLiteral("7"),      QStringLiteral("--no-merge"), QStringLiteral("--subject-name"),
                         QStringLiteral("张三")};
        // With --no-analysis the import returns without the quality lines.
        if (!analyse)
            args.append(QStringLiteral("--no-analysis"));
        const Result r = cli(args);
        QCOMPARE(r.code, 0);
        const QStringList lines =
            QString::fromUtf8(r.out).split(QLatin1Char('\n')).filter(QStringLiteral("signal quality of"));
        // One line per stored file when analysed, none otherwise.
        QCOMPARE(lines.size(), analyse ? 2 : 0);
        static const QRegularExpression line(
            QStringLiteral("^signal quality of \\d{14}R\\.rcd: good \\(\\d+ % usable\\)$"));
        for (const QString& text : lines)
            QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    }
};

// The tests start processes only, so they run with no GUI application.
QTEST_GUILESS_MAIN(TestCliImport)
#include "test_cliimport.moc"
