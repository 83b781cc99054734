/*
 * Tests how recording file headers are parsed, read from disk and checked, all through expected
 * values. DATA_HEAD keeps a 500-byte header whose little-endian fields sit at fixed offsets and
 * whose other bytes are carried unchanged. ReadFileHead opens a file on disk and returns its
 * header with the end time and lead flags derived from the file size. RecordingRules covers the
 * per-mode size limits and the replacement of the year in file names. The tests build their input
 * through the support helpers and rely on no state from one another.
 */
#include "core/recording/datahead.h"
#include "core/recording/readfilehead.h"
#include "core/recording/recordingrules.h"
#include "support/recordingfiles.h"
#include "support/testpaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRecordingFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsAtOffsets();
    void storedLeadCount_data();
    void storedLeadCount();
    void realFixtureHeaders_data();
    void realFixtureHeaders();
    void readFileHead_data();
    void readFileHead();
    void readFileHeadShortAndMissing();
    void sizeLimit_data();
    void sizeLimit();
    void yearCorrection_data();
    void yearCorrection();
};

void TestRecordingFile::fieldsAtOffsets()
{
    // Each byte gets i*7, so neighbouring bytes differ and a field written at a wrong offset, or a
    // carried byte that moved, shows up in the comparisons below.
    QByteArray bytes(500, '\0');
    for (int i = 0; i < 500; ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    DATA_HEAD head = DATA_HEAD::fromBytes(bytes);
    head.setStartTime(0x11223344);
    head.setEndTime(-2);
    head.setSamplingRate(250);
    head.setLeadMode(12);
    const QByteArray out = head.toBytes();
    // Fields are stored little-endian: 0x11223344 comes out as 44 33 22 11 at offset 256.
    QCOMPARE(out.mid(256, 4), QByteArray::fromHex("44332211"));
    // The end time is signed: -2 in two's complement is ff ff ff fe, stored low byte first.
    QCOMPARE(out.mid(260, 4), QByteArray::fromHex("feffffff"));
    QCOMPARE(out.mid(264, 4), QByteArray::fromHex("fa000000"));
    QCOMPARE(out.mid(268, 4), QByteArray::fromHex("0c000000"));
    // Everything outside the written fields is carried unchanged.
    QCOMPARE(out.left(256), bytes.left(256));
    QCOMPARE(out.mid(272), bytes.mid(272));
    QCOMPARE(DATA_HEAD::fromBytes(QByteArray("\x10\x27", 2)).gainFactor(), 0); // padded, not overread
}

// The stored lead count is a sum rather than a number of set flags: a digit character adds its
// digit value and any other byte adds its own value.
void TestRecordingFile::storedLeadCount_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<int>("count");
    QTest::newRow("characters") << QByteArray("110000111111") << 8;
    // Raw 0x01 bytes count the same as '1' characters, so both encodings of the same eight leads
    // give 8.
    QTest::newRow("bytes") << QByteArray::fromHex("010100000000010101010101") << 8;
    // Characters and raw bytes may be mixed: '1', 0x01, '1' and 0x01 add one each, and '0' and
    // 0x00 add nothing, giving 4.
    QTest::newRow("mixed") << QByteArray("1\x01"
                                         "0\x00"
                                         "1\x01"
                                         "000000",
                                         12)
                           << 4;
    QTest::newRow("all zero") << QByteArray(12, '\0') << 0;
    QTest::newRow("all twelve") << QByteArray("111111111111") << 12;
    // Bytes above 0x7f are negative as signed bytes and count as themselves.
    QTest::newRow("high bytes") << QByteArray::fromHex("ff0000000000000000000031") << 0;
    // '9' adds nine even though only twelve leads exist, which shows the value is summed and not
    // counted.
    QTest::newRow("large digit") << QByteArray("900000000000") << 9;
}

void TestRecordingFile::storedLeadCount()
{
    QFETCH(QByteArray, flags);
    QFETCH(int, count);
    DATA_HEAD head;
    for (int i = 0; i < 12; ++i) {
        // Every data row supplies exactly twelve flags, one per lead slot.
        head.setLeadFlagByte(i, static_cast<quint8>(flags.at(i)));
    }
    QCOMPARE(head.storedLeadCount(), count);
}

// The two real recordings share every header field except their lead flags, which are stored as
// characters in one and as bytes in the other.
void TestRecordingFile::realFixtureHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("leads");
    QTest::newRow("8 stored, characters") << QStringLiteral("ecg/real12-8stored.rcd") << 8;
    QTest::newRow("12 stored, bytes") << QStringLiteral("ecg/real12-all.rcd") << 12;
}

void TestRecordingFile::realFixtureHeaders()
{
    REQUIRE_FIXTURES();
    QFETCH(QString, name);
    QFETCH(int, leads);
    const DATA_HEAD head = DATA_HEAD::fromBytes(RecordingFiles::read(TestPaths::fixture(name)));
    QCOMPARE(head.gainFactor(), 10000);
    QCOMPARE(head.headerText(), QByteArray("REAL ECG FIXTURE"));
    QCOMPARE(head.startTime(), 1718000000);
    QCOMPARE(head.endTime(), 1718000038);
    QCOMPARE(head.samplingRate(), 500);
    QCOMPARE(head.leadMode(), 12);
    QCOMPARE(head.storedLeadCount(), leads);
}

// The duration in seconds is the data after the 500-byte header divided by rate × leads × 2 bytes:
// (16000500 - 500) / (500 × 8 × 2) = 2000.
void TestRecordingFile::readFileHead_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("asBytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint32>("duration");
    QTest::addColumn<QByteArray>("flagsAfter");
    QTest::newRow("8 leads 500 Hz") << 12 << 500 << QByteArray("110000111111") << false << qint64(16000500) << 2000
                                    << QByteArray("110000111111");
    QTest::newRow("bytes same count") << 12 << 500 << QByteArray("110000111111") << true << qint64(16000500) << 2000
                                      << QByteArray::fromHex("010100000000010101010101");
    // Halving the rate doubles the duration: 16000000 / (250 × 8 × 2) = 4000.
    QTest::newRow("250 Hz") << 12 << 250 << QByteArray("110000111111") << false << qint64(16000500) << 4000
                            << QByteArray("110000111111");
    // A rate of 200 is worked out as 500, and so are zero and negative rates in the rows below, so
    // all three give 2000 seconds.
    QTest::newRow("200 Hz counts as 500")
        << 12 << 200 << QByteArray("110000111111") << false << qint64(16000500) << 2000 << QByteArray("110000111111");
    QTest::newRow("zero rate") << 12 << 0 << QByteArray("110000111111") << false << qint64(16000500) << 2000
                               << QByteArray("110000111111");
    QTest::newRow("negative rate") << 12 << -250 << QByteArray("110000111111") << false << qint64(16000500) << 2000
                                   << QByteArray("110000111111");
    // With no lead flagged, the duration is worked out for 8 leads, while the flags themselves
    // stay all '0'.
    QTest::newRow("no flags use 8") << 12 << 500 << QByteArray("000000000000") << false << qint64(16000500) << 2000
                                    << QByteArray("000000000000");
    // Mode 1 with five '1' flags: the fifth flag is cleared to a zero byte and the tenth is set to
    // '1', so five leads stay flagged and 10000000 / (500 × 5 × 2) = 2000.
    QTest::newRow("mode 1 correction") << 1 << 500 << QByteArray("111110000000") << false << qint64(10000500) << 2000
                                       << QByteArray("1111\0"
                                                     "00000100",
                                                     12);
    // 2048 bytes is the smallest file that is kept; its 1548 data bytes make less than one second,
    // which the division truncates to 0.
    QTest::newRow("2048 bytes") << 12 << 500 << QByteArray("110000111111") << false << qint64(2048) << 0
                                << QByteArray("110000111111");
}

void TestRecordingFile::readFileHead()
{
    QFETCH(int, mode);
    QFETCH(int, rate);
    QFETCH(QByteArray, flags);
    QFETCH(bool, asBytes);
    QFETCH(qint64, size);
    QFETCH(qint32, duration);
    QFETCH(QByteArray, flagsAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("20240101120000a.rcd"));
    const DATA_HEAD written = RecordingFiles::header(mode, rate, flags, 1700000000, asBytes);
    // The file holds the header plus size - 500 data bytes, so its total length equals the size
    // column.
    QVERIFY(RecordingFiles::write(path, RecordingFiles::file(written, size - 500)));

    // total starts at a sentinel value so the comparison below shows that ReadFileHead leaves it
    // as it was.
    qint64 total = 12345;
    quint32 end = 0;
    const DATA_HEAD head = ReadFileHead(path, total, end);
    QCOMPARE(total, qint64(12345));
    // end receives the file's length in bytes, not a time.
    QCOMPARE(end, static_cast<quint32>(size));
    QCOMPARE(head.startTime(), 1700000000);
    QCOMPARE(head.endTime(), 1700000000 + duration);
    QCOMPARE(head.toBytes().mid(272, 12), flagsAfter);
    // The first 256 bytes, which lie before the rewritten fields, come back exactly as written.
    QCOMPARE(head.toBytes().left(256), written.toBytes().left(256));
    QVERIFY(QFile::exists(path));
}

// A file one byte shorter than 2048 is deleted and yields a header with all-zero times, while a
// missing file yields 500 zero bytes.
void TestRecordingFile::readFileHeadShortAndMissing()
{
    QTemporaryDir dir;
    const QString shortPath = dir.filePath(QStringLiteral("short.rcd"));
    QVERIFY(RecordingFiles::write(shortPath, QByteArray(2047, '1')));
    qint64 total = 100;
    quint32 end = 7;
    QVERIFY(ReadFileHead(shortPath, total, end).isAllZeroTimes());
    QVERIFY(!QFile::exists(shortPath));
    // The short file leaves end at its earlier value rather than setting it to the file's length.
    QCOMPARE(end, 7u);

    const DATA_HEAD missing = ReadFileHead(dir.filePath(QStringLiteral("missing.rcd")), total, end);
    QCOMPARE(missing.toBytes(), QByteArray(500, '\0'));
    // A missing file leaves total unchanged, just as a readable one does.
    QCOMPARE(total, qint64(100));
}

// The rows fit this rule: strict acceptance needs a size below the mode's limit, and plain
// acceptance allows up to one MiB more. For example, mode 12 at exactly 400 MiB passes only plain,
// and 401 MiB fails both.
void TestRecordingFile::sizeLimit_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("strict");
    const qint64 mib = 1048576;
    QTest::newRow("12 at 399 MiB") << 12 << 400 * mib - 1 << true << true;
    QTest::newRow("12 at 400 MiB") << 12 << 400 * mib << true << false;
    QTest::newRow("12 at 401 MiB") << 12 << 401 * mib << false << false;
    QTest::newRow("9 at 259 MiB") << 9 << 260 * mib - 1 << true << true;
    QTest::newRow("9 at 260 MiB") << 9 << 260 * mib << true << false;
    // 181 MiB - 1 byte is still within plain's extra MiB for mode 7's 180 MiB limit, but strict
    // already refuses it.
    QTest::newRow("7 at 180 MiB") << 7 << 180 * mib + mib - 1 << true << false;
    QTest::newRow("7 at 181 MiB") << 7 << 181 * mib << false << false;
    QTest::newRow("1 at 89 MiB") << 1 << 90 * mib - 1 << true << true;
    QTest::newRow("1 at 90 MiB") << 1 << 90 * mib << true << false;
    // A mode with no limit, here 5 or 0, accepts any size under both rules.
    QTest::newRow("unknown mode") << 5 << 10000 * mib << true << true;
    QTest::newRow("mode 0 huge") << 0 << 10000 * mib << true << true;
}

void TestRecordingFile::sizeLimit()
{
    QFETCH(int, mode);
    QFETCH(qint64, size);
    QFETCH(bool, plain);
    QFETCH(bool, strict);
    QCOMPARE(RecordingRules::sizeAcceptable(mode, size, false), plain);
    QCOMPARE(RecordingRules::sizeAcceptable(mode, size, true), strict);
}

// A year before 2019 at the start of the name is replaced with the year passed in, here 2026; the
// rest of the name is kept.
void TestRecordingFile::yearCorrection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("2000") << QStringLiteral("20000101120000a.rcd") << QStringLiteral("20260101120000a.rcd");
    QTest::newRow("2018") << QStringLiteral("20181231235959a.rcd") << QStringLiteral("20261231235959a.rcd");
    QTest::newRow("2019 kept") << QStringLiteral("20190101120000a.rcd") << QStringLiteral("20190101120000a.rcd");
    // Four leading characters that are not all digits count as a year to replace: "abcd" and
    // "20x0" both become 2026.
    QTest::newRow("no digits") << QStringLiteral("abcd0101120000a.rcd") << QStringLiteral("20260101120000a.rcd");
    QTest::newRow("short digits") << QStringLiteral("20x00101120000a.rcd") << QStringLiteral("20260101120000a.rcd");
}

void TestRecordingFile::yearCorrection()
{
    QFETCH(QString, name);
    QFETCH(QString, corrected);
    QCOMPARE(RecordingRules::correctYear(name, 2026), corrected);
}

QTEST_GUILESS_MAIN(TestRecordingFile)
#include "test_recordingfile.moc"
