/*
 * Tests two things: RecorderIdentity::IdentifyRecorder, which reads ecg_config.dat from a recorder
 * root and reports a number, a second string and a message, and ClockFile::syncTime, which writes
 * time.txt into that root. Identification rows use copied fixtures and built files of various
 * sizes and contents, and check the return value and the message. Clock cases check the exact text
 * of the file, that an older file is replaced, and that roots which are empty or missing return 0.
 * Writes that fail through a size limit or an injected I/O fault must leave no time.txt at all,
 * and a FIFO in the identity file's place must be refused rather than waited on.
 */
#include "core/common/fileio.h"
#include "core/recorder/clockfile.h"
#include "core/recorder/recorderidentity.h"
#include "support/faultcases.h"
#include "support/fifowriter.h"
#include "support/filesizelimit.h"
#include "support/recordingfiles.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRecorderIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtures_data();
    void fixtures();
    void identify_data();
    void identify();
    void missingFile();
    void clockFileBytes();
    void clockFileReplaced();
    void clockWithoutRecorder();
    void clockWriteFails_data();
    void clockWriteFails();
    void clockIoFaults_data();
    void clockIoFaults();
    void identityThatIsNoFile();
};

void TestRecorderIdentity::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("number");
    QTest::newRow("QTR-205") << QStringLiteral("recorder/ecg_config.dat") << true << QStringLiteral("QTR-205A0012345");
    // A model outside the accepted ones is still read, but IdentifyRecorder returns false.
    QTest::newRow("QTR-301") << QStringLiteral("recorder/ecg_config-unknown-model.dat") << false
                             << QStringLiteral("QTR-301B0000001");
}

void TestRecorderIdentity::fixtures()
{
    REQUIRE_FIXTURES();
    QFETCH(QString, file);
    QFETCH(bool, accepted);
    QFETCH(QString, number);
    QTemporaryDir root;
    // IdentifyRecorder is given a folder and looks in it for ecg_config.dat, so the fixture is
    // copied under that name.
    QVERIFY(QFile::copy(TestPaths::fixture(file), root.filePath(QStringLiteral("ecg_config.dat"))));
    QString readNumber;
    QString second;
    QString message;
    // Number and second are filled even when the model is refused, and message stays empty, so a
    // refused model is not reported as a read error.
    QCOMPARE(RecorderIdentity::IdentifyRecorder(root.path(), readNumber, second, message), accepted);
    QCOMPARE(readNumber, number);
    QCOMPARE(second, QStringLiteral("HW2.1 FW3.4"));
    QVERIFY(message.isEmpty());
}

void TestRecorderIdentity::identify_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    const QString sizeText = QStringLiteral("配置文件信息错误");
    const QByteArray good = RecordingFiles::identity("QTR-101X1");
    QTest::newRow("QTR-101") << good << true << QString();
    QTest::newRow("every model") << RecordingFiles::identity("QTR-204") << true << QString();
    // A lower-case prefix is refused without a message, like the other rejected numbers below.
    QTest::newRow("lower case") << RecordingFiles::identity("qtr-205A1") << false << QString();
    QTest::newRow("six characters") << RecordingFiles::identity("QTR-20") << false << QString();
    // Only exactly 1000 bytes pass the size check: 999, 1001 and an empty file all get the size
    // message.
    QTest::newRow("999 bytes") << good.left(999) << false << sizeText;
    QTest::newRow("1001 bytes") << good + '\0' << false << sizeText;
    QTest::newRow("empty") << QByteArray() << false << sizeText;
    // A file of 1000 'A' bytes with QTR-105 placed at offset 596 and no terminating zero is
    // accepted.
    QTest::newRow("no terminator") << [] {
        QByteArray b(1000, 'A');
        b.replace(596, 7, "QTR-105");
        return b;
    }() << true << QString();
    // Numbers that would leave the recorder's folder of the local store are refused.
    QTest::newRow("separator") << RecordingFiles::identity("QTR-205/../../x") << false << QString();
    QTest::newRow("backslash") << RecordingFiles::identity("QTR-205\\x") << false << QString();
    QTest::newRow("control") << RecordingFiles::identity("QTR-205\x01x") << false << QString();
    QTest::newRow("not UTF-8") << RecordingFiles::identity("QTR-205\xff\xfe") << false << QString();
}

void TestRecorderIdentity::identify()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QTemporaryDir root;
    QVERIFY(RecordingFiles::write(root.filePath(QStringLiteral("ecg_config.dat")), content));
    QString number;
    QString second;
    QString text;
    QCOMPARE(RecorderIdentity::IdentifyRecorder(root.path(), number, second, text), accepted);
    // text must equal the row's message, which is empty in every row but the size ones.
    QCOMPARE(text, message);
    if (accepted) {
        // An accepted number keeps its QTR- prefix.
        QVERIFY(number.startsWith(QLatin1String("QTR-")));
    }
}

void TestRecorderIdentity::missingFile()
{
    QTemporaryDir root;
    QString number;
    QString second;
    QString message;
    // A missing file fails without a message and leaves number empty.
    QVERIFY(!RecorderIdentity::IdentifyRecorder(root.path(), number, second, message));
    QVERIFY(message.isEmpty());
    QVERIFY(number.isEmpty());
}

void TestRecorderIdentity::clockFileBytes()
{
    QTemporaryDir root;
    const QDateTime when(QDate(2014, 5, 6), QTime(13, 7, 0));
    // syncTime returns 1 on success, and the file holds yyyyMMddHHmmss with no newline: 6 May 2014
    // at 13:07:00 becomes 20140506130700.
    QCOMPARE(ClockFile::syncTime(root.path(), when), 1);
    QCOMPARE(RecordingFiles::read(root.filePath(QStringLiteral("time.txt"))), QByteArray("20140506130700"));
}

void TestRecorderIdentity::clockFileReplaced()
{
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("time.txt"));
    // A 100-byte older file must be replaced whole, or its tail would remain after the 14 new
    // digits.
    QVERIFY(RecordingFiles::write(path, QByteArray(100, 'z')));
    QCOMPARE(ClockFile::syncTime(root.path(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))), 1);
    QCOMPARE(ClockFile::syncTime(root.path(), QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58))), 1);
    QCOMPARE(RecordingFiles::read(path), QByteArray("20211231235958"));
}

void TestRecorderIdentity::clockWithoutRecorder()
{
    // An empty root and a missing one both return 0.
    QCOMPARE(ClockFile::syncTime(QString()), 0);
    QCOMPARE(ClockFile::syncTime(QStringLiteral("/nonexistent-recorder-root")), 0);
}

void TestRecorderIdentity::clockWriteFails_data()
{
    QTest::addColumn<qint64>("room"); // bytes the recorder takes before its writes fail
    QTest::newRow("nothing") << qint64(0);
    QTest::newRow("5 bytes") << qint64(5);
    // 13 bytes leaves the text one digit short of the 14 it needs.
    QTest::newRow("13 bytes") << qint64(13);
}

void TestRecorderIdentity::clockWriteFails()
{
    // A failed write must not leave a clock file behind: neither a cut one nor the previous time,
    // which the recorder would both take for its clock at the next start.
    QFETCH(qint64, room);
    QTemporaryDir root;
    QVERIFY(RecordingFiles::write(root.filePath(QStringLiteral("time.txt")), QByteArray("20200102030405")));
    int result = -1;
    {
        // Kept to this block, so the checks after it run without the limit.
        const FileSizeLimit full(room);
        result = ClockFile::syncTime(root.path(), QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58)));
    }
    QCOMPARE(result, 0);
    // Hidden files are listed too, so a leftover temporary file would also fail the case.
    QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestRecorderIdentity::clockIoFaults_data()
{
    FaultCases::addRows(true);
}

void TestRecorderIdentity::clockIoFaults()
{
    // Each write, flush and rename of the clock file fails in turn: the command fails (the user is told
    // "校时失败…") and leaves no clock file, neither the old time nor a cut one.
    QFETCH(FileIo::Call, call);
    QFETCH(FileIo::Fault, fault);
    const QDateTime when(QDate(2021, 12, 31), QTime(23, 59, 58));
    // at picks which call in the row's category fails, and rises until the plan no longer strikes
    // because syncTime makes fewer calls than that. That final pass must then succeed normally.
    for (int at = 0;; ++at) {
        QTemporaryDir root;
        // Every pass starts from a fresh root holding the older time, so each failure point is
        // checked against the same starting file.
        QVERIFY(RecordingFiles::write(root.filePath(QStringLiteral("time.txt")), QByteArray("20200102030405")));
        int result = -1;
        bool struck = false;
        {
            const FileIo::FaultPlan plan(call, fault, at);
            result = ClockFile::syncTime(root.path(), when);
            // Read while the plan still exists, since it goes away at the end of this block.
            struck = plan.struck();
        }
        if (!struck) {
            // The first pass must strike, or the failure never reached syncTime.
            QVERIFY(at > 0);
            QCOMPARE(result, 1);
            QCOMPARE(RecordingFiles::read(root.filePath(QStringLiteral("time.txt"))), QByteArray("20211231235958"));
            break;
        }
        QCOMPARE(result, 0);
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

void TestRecorderIdentity::identityThatIsNoFile()
{
    // Read on the GUI thread when a drive arrives: a FIFO in its place must not be waited on (here a
    // writer stands by, so that reading it would not hang the test but show as a size error).
    QTemporaryDir root;
    // The writer offers a valid identity, so only the file's kind, not its content, can cause the
    // refusal.
    const FifoWriter fifo(root.filePath(QStringLiteral("ecg_config.dat")), RecordingFiles::identity("QTR-205A0012345"));
    QVERIFY(fifo.made());
    QString number;
    QString second;
    QString message;
    QVERIFY(!RecorderIdentity::IdentifyRecorder(root.path(), number, second, message));
    // Expects a message different from the size message, so this refusal is told apart from a
    // wrong-sized file.
    QCOMPARE(message, QStringLiteral("认证操作出错"));
}

QTEST_GUILESS_MAIN(TestRecorderIdentity)
#include "test_recorderidentity.moc"
