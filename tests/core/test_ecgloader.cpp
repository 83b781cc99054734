#include "core/common/textcodec.h"
#include "core/ecg/dataprocess.h"
#include "core/ecg/ecgloader.h"
#include "core/recording/datahead.h"
#include "support/ecgreference.h"
#include "support/ecgtestfile.h"
#include "support/recordingfiles.h"
#include "support/testpaths.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <cmath>

namespace {

// Turns digit characters into raw byte values by subtracting '0', so "110" becomes the bytes 1, 1,
// 0. This lets tests write flags as bytes instead of ASCII digits.
QByteArray byteFlags(const char* characters)
{
    QByteArray out(characters);
    for (char& c : out) {
        c = static_cast<char>(c - '0');
    }
    return out;
}

} // namespace

class TestEcgLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leadFlags_data();
    void leadFlags();
    void headerFields_data();
    void headerFields();
    void deinterleavesStoredLeadsAndComputesLimbLeads();
    void partialFrameIsDropped();
    void rejectedFiles_data();
    void rejectedFiles();
    void hostileHeaders_data();
    void hostileHeaders();
    void headerTextUsesTheRecorderEncoding();
    void emptySampleData();
    void warmUpPerRate_data();
    void warmUpPerRate();
    void derivedLeadsAgreeWithRecordedOnes_data();
    void derivedLeadsAgreeWithRecordedOnes();
    void storedAndComputedFilesShowTheSameLeads();
    void readerEmitsDataReadyOnce();
    void readerWithoutLeadsReportsTheFailure();
    void readerDestroyedWhileLoading();
    void readerOpensADayLongRecordingInBoundedMemory();

private:
    // One temporary directory is shared by all tests. Files are recreated under fixed names, so
    // each test overwrites what an earlier one left.
    QTemporaryDir m_dir;
};

void TestEcgLoader::leadFlags_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QString>("displayed");
    QTest::addColumn<int>("stored");
    QTest::newRow("I, II, V1-V6 as characters") << QByteArray("110000111111") << QStringLiteral("111111111111") << 8;
    QTest::newRow("I, II, V1-V6 as bytes") << byteFlags("110000111111") << QStringLiteral("111111111111") << 8;
    QTest::newRow("all twelve as bytes") << byteFlags("111111111111") << QStringLiteral("111111111111") << 12;
    QTest::newRow("lead I alone") << QByteArray("100000000000") << QStringLiteral("100000000000") << 1;
    QTest::newRow("II without I: nothing computed")
        << QByteArray("010000100000") << QStringLiteral("010000100000") << 2;
    QTest::newRow("mixed characters and bytes")
        << (QByteArray("1") + byteFlags("1") + QByteArray("0000000001")) << QStringLiteral("111111000001") << 3;
}

void TestEcgLoader::leadFlags()
{
    QFETCH(QByteArray, flags);
    QFETCH(QString, displayed);
    QFETCH(int, stored);
    EcgTestFile file;
    file.flags = flags;
    // Ten frames, each holding one sample per stored lead.
    file.fill(10, stored, [](int f, int c) { return f * 16 + c; });
    const QString path = m_dir.filePath(QStringLiteral("flags.rcd"));
    QVERIFY(file.write(path));

    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY2(result.recording, qPrintable(result.error));
    QString shown;
    for (const std::uint8_t flag : result.recording->displayed) {
        shown += QString::number(flag);
    }
    QCOMPARE(shown, displayed);
    QCOMPARE(result.recording->header.storedLeadCount(), stored);
    // The displayed count must equal the number of 1s in the expected pattern.
    QCOMPARE(result.recording->displayedLeadCount, static_cast<int>(displayed.count(QLatin1Char('1'))));
    QCOMPARE(result.recording->samplesPerLead, 10);
    // The header keeps its flags rewritten to the bytes 0/1.
    const QByteArray rewritten = result.recording->header.bytes.mid(272, 12);
    QCOMPARE(rewritten.count('\x01'), stored);
    QCOMPARE(rewritten.count('\x00'), 12 - stored);
}

void TestEcgLoader::headerFields_data()
{
    QTest::addColumn<qint32>("gain");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<qint32>("end");
    // The factor is the gain divided by 10000: 12500 gives 1.25 and 10000 gives 1.0. A gain of 0
    // is taken as 1.0.
    QTest::newRow("gain 0 means 1.0") << 0 << 1.0 << 1718000000 << 1718000038;
    QTest::newRow("gain 12500") << 12500 << 1.25 << 1718000000 << 1718090061;
    QTest::newRow("start before 1970 is sign-extended") << 10000 << 1.0 << -100 << 20;
}

void TestEcgLoader::headerFields()
{
    QFETCH(qint32, gain);
    QFETCH(double, factor);
    QFETCH(qint32, start);
    QFETCH(qint32, end);
    EcgTestFile file;
    file.gain = gain;
    file.startTime = start;
    file.endTime = end;
    file.text = QByteArrayLiteral("REAL ECG FIXTURE");
    file.fill(4, 8, [](int, int) { return 0; });
    // fileName is expected to be the last path component only.
    const QString path = m_dir.filePath(QStringLiteral("2024061012000001.rcd"));
    QVERIFY(file.write(path));
    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY(result.recording);
    QCOMPARE(result.recording->gainFactor, factor);
    QCOMPARE(result.recording->startTime, qint64{start});
    QCOMPARE(result.recording->endTime, qint64{end});
    // Duration is end minus start, e.g. 1718000038 − 1718000000 = 38, or 20 − (−100) = 120 for a
    // pre-1970 start.
    QCOMPARE(result.recording->duration, end - start);
    QCOMPARE(result.recording->header.text, QStringLiteral("REAL ECG FIXTURE"));
    QCOMPARE(result.recording->fileName, QStringLiteral("2024061012000001.rcd"));
    // No rate is set on the file here, and the loader must report 500.
    QCOMPARE(result.recording->samplingRate, 500);
}

void TestEcgLoader::deinterleavesStoredLeadsAndComputesLimbLeads()
{
    // 200 Hz: shown unfiltered, so the loaded samples are the stored and computed values themselves.
    EcgTestFile file;
    file.samplingRate = 200;
    // 3 × 1048576 / 8 + 5 = 393221 frames.
    const int frames = 3 * 1048576 / 8 + 5; // spans several inner passes
    // Maps every frame and channel pair to a distinct value wrapped into the qint16 range, so a
    // misplaced sample is detected.
    const auto value = [](int f, int c) { return static_cast<qint16>((f * 37 + c * 1001) % 65536 - 32768); };
    file.fill(frames, 8, value);
    const QString path = m_dir.filePath(QStringLiteral("values.rcd"));
    QVERIFY(file.write(path));
    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY(result.recording);
    const EcgRecording& rec = *result.recording;
    QCOMPARE(rec.samplesPerLead, frames);
    // Stored channels 0–7 land in display leads I, II and V1–V6, skipping the four computed limb
    // leads 2–5.
    const int storedLeads[] = {0, 1, 6, 7, 8, 9, 10, 11};
    for (int c = 0; c < 8; ++c) {
        // Frames 2047 and 2048 sit on either side of a power-of-two boundary, and the rest check
        // the start, middle and end.
        for (const int f : {0, 1, 2047, 2048, frames / 2, frames - 1}) {
            QCOMPARE(rec.lead(storedLeads[c])[f], value(f, c));
        }
    }
    for (const int f : {0, 12345, frames - 1}) {
        const int one = value(f, 0);
        const int two = value(f, 1);
        // The limb leads use integer division truncating toward zero. For example, I = 10 and II =
        // 30 give III 20, aVR −20, aVL −5 and aVF 25.
        QCOMPARE(rec.lead(2)[f], static_cast<qint16>(two - one));
        QCOMPARE(rec.lead(3)[f], static_cast<qint16>(-((one + two) / 2)));
        QCOMPARE(rec.lead(4)[f], static_cast<qint16>(one - two / 2));
        QCOMPARE(rec.lead(5)[f], static_cast<qint16>(two - one / 2));
    }
}

void TestEcgLoader::partialFrameIsDropped()
{
    EcgTestFile file;
    file.samplingRate = 200;
    file.flags = QByteArrayLiteral("110000000000");
    // Two stored leads make each frame four bytes long, so the three-byte tail cannot form a
    // fourth frame.
    file.fill(3, 2, [](int f, int c) { return 10 * f + c; });
    file.tail = QByteArrayLiteral("\x07\x00\x08"); // one sample and a half of a fourth frame
    const QString path = m_dir.filePath(QStringLiteral("partial.rcd"));
    QVERIFY(file.write(path));
    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY(result.recording);
    QCOMPARE(result.recording->samplesPerLead, 3);
    QCOMPARE(result.recording->lead(0)[2], qint16{20});
    QCOMPARE(result.recording->lead(1)[2], qint16{21});
}

void TestEcgLoader::rejectedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    EcgTestFile file;
    file.fill(4, 8, [](int, int) { return 1; });
    const QByteArray good = file.bytes();
    // One byte short of the 500-byte header.
    QTest::newRow("truncated header") << good.left(499);
    QTest::newRow("empty file") << QByteArray();
    QByteArray noLeads = good;
    // Twelve ASCII '0' flags store no lead at all.
    noLeads.replace(272, 12, QByteArray(12, '0'));
    QTest::newRow("no stored lead") << noLeads;
    QByteArray badFlag = good;
    badFlag[272] = '2';
    QTest::newRow("flag value 2") << badFlag;
    QByteArray negativeFlag = good;
    // As a signed char, 0xFF is negative, so a flag check must not accept it as a large count.
    negativeFlag[273] = static_cast<char>(0xFF);
    QTest::newRow("flag byte 0xFF") << negativeFlag;
}

void TestEcgLoader::rejectedFiles()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("rejected.rcd"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
    out.close();
    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY(!result.recording);
    QVERIFY(!result.error.isEmpty());
    // Each rejection must be reported as a format error, never as running out of memory.
    QVERIFY(!result.outOfMemory);
}

void TestEcgLoader::hostileHeaders_data()
{
    QTest::addColumn<QByteArray>("content");
    // Without fixtures no rows are added, and the test itself is skipped by REQUIRE_FIXTURES.
    if (!TestPaths::haveFixtures()) {
        return;
    }
    const QByteArray real = RecordingFiles::read(TestPaths::fixture(QStringLiteral("ecg/real12-8stored.rcd")));
    // The real recording with one header field changed; `samples` false keeps the header alone.
    const auto mutated = [&real](qint32 rate, bool samples = true) {
        DATA_HEAD head = DATA_HEAD::fromBytes(real);
        head.setSamplingRate(rate);
        return head.toBytes() + (samples ? real.mid(DATA_HEAD::Size) : QByteArray());
    };
    QTest::newRow("5 MHz") << mutated(5000000);
    QTest::newRow("5 MHz, header alone") << mutated(5000000, false);
    QTest::newRow("largest 32-bit rate") << mutated(INT_MAX);
    QTest::newRow("largest rate, header alone") << mutated(INT_MAX, false);
    // 1001 and 199 bracket the accepted range, which warmUpPerRate shows includes 200 and 1000.
    QTest::newRow("just above 1000 Hz") << mutated(1001);
    QTest::newRow("just below 200 Hz") << mutated(199);
    QTest::newRow("1 Hz") << mutated(1);
    QTest::newRow("zero") << mutated(0);
    QTest::newRow("negative") << mutated(-500);
    QTest::newRow("smallest 32-bit rate") << mutated(INT_MIN);
    QByteArray flags = real;
    flags[272 + 6] = '9'; // nine samples claimed by one lead
    QTest::newRow("lead flag 9") << flags;
    // 0x80 is negative as a signed char, unlike the digit '9'.
    flags[272 + 6] = static_cast<char>(0x80);
    QTest::newRow("lead flag 0x80") << flags;
}

void TestEcgLoader::hostileHeaders()
{
    REQUIRE_FIXTURES();
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("hostile.rcd"));
    QVERIFY(RecordingFiles::write(path, content));
    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY(!result.recording);
    // The error must start with the fixed header-invalid message and end with the file's path.
    QVERIFY2(result.error.startsWith(QStringLiteral("数据文件头无效")), qPrintable(result.error));
    QVERIFY(result.error.endsWith(path));
    QVERIFY(!result.outOfMemory);
}

void TestEcgLoader::headerTextUsesTheRecorderEncoding()
{
    // "心电" in GBK: undecodable as UTF-8, so only the configured encoding reads it.
    EcgTestFile file;
    file.text = QByteArray::fromHex("d0c4b5e7");
    const QString path = m_dir.filePath(QStringLiteral("gbk.rcd"));
    QVERIFY(file.write(path));
    QVERIFY(TextCodec::setEncoding(QStringLiteral("GBK")));
    const EcgLoader::Result result = EcgLoader::load(path);
    // The encoding is reset before any check, so a failing check cannot leave GBK set for later
    // tests.
    TextCodec::setEncoding(QString());
    QVERIFY(result.recording);
    QCOMPARE(result.recording->header.text, QStringLiteral("心电"));
}

void TestEcgLoader::emptySampleData()
{
    EcgTestFile file;
    const QString path = m_dir.filePath(QStringLiteral("header-only.rcd"));
    // With the default flags and no sample bytes, the file loads with zero samples per lead yet
    // all twelve leads displayed.
    QVERIFY(file.write(path));
    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY(result.recording);
    QCOMPARE(result.recording->samplesPerLead, 0);
    QCOMPARE(result.recording->displayedLeadCount, 12);
}

void TestEcgLoader::warmUpPerRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("zeros");
    QTest::newRow("250 Hz") << 250 << 176;
    QTest::newRow("500 Hz") << 500 << 351;
    QTest::newRow("200 Hz unfiltered") << 200 << 0;
    QTest::newRow("1000 Hz, the fastest accepted") << 1000 << 351;
}

void TestEcgLoader::warmUpPerRate()
{
    QFETCH(int, rate);
    QFETCH(int, zeros);
    EcgTestFile file;
    file.samplingRate = rate;
    file.flags = QByteArrayLiteral("100000000000");
    // The input is (f × f) mod 3001 + 1, which is never zero, so any zero in the output comes from
    // the loader's warm-up blanking.
    file.fill(2000, 1, [](int f, int) { return (f * f) % 3001 + 1; });
    const QString path = m_dir.filePath(QStringLiteral("rate.rcd"));
    QVERIFY(file.write(path));
    const EcgLoader::Result result = EcgLoader::load(path);
    QVERIFY(result.recording);
    const qint16* lead = result.recording->lead(0);
    for (int i = 0; i < zeros; ++i) {
        QCOMPARE(lead[i], qint16{0});
    }
    // The first non-zero sample must come exactly at the warm-up length, so an off-by-one either
    // way fails.
    QVERIFY(lead[zeros] != 0);
}

void TestEcgLoader::derivedLeadsAgreeWithRecordedOnes_data()
{
    QTest::addColumn<int>("lead");
    QTest::newRow("III") << 2;
    QTest::newRow("aVR") << 3;
    QTest::newRow("aVL") << 4;
    QTest::newRow("aVF") << 5;
}

void TestEcgLoader::derivedLeadsAgreeWithRecordedOnes()
{
    REQUIRE_FIXTURES();
    QFETCH(int, lead);
    // The display filters the leads; the unfiltered computed leads are compared through the raw I and II.
    const std::vector<qint16> one = EcgReference::lead(QStringLiteral("I"));
    const std::vector<qint16> two = EcgReference::lead(QStringLiteral("II"));
    const std::vector<qint16> recorded = EcgReference::lead(EcgLeads::name(lead));
    QCOMPARE(recorded.size(), std::size_t{19200});
    std::vector<qint16> derived(recorded.size());
    EcgLoader::deriveLead(lead, one.data(), two.data(), derived.data(), static_cast<qint64>(derived.size()));
    double squares = 0;
    for (std::size_t i = 0; i < derived.size(); ++i) {
        const int difference = derived[i] - recorded[i];
        // Each sample may differ from the recorded lead by at most 2, and the root mean square
        // difference must stay below 0.7.
        QVERIFY2(std::abs(difference) <= 2,
                 qPrintable(QStringLiteral("sample %1 differs by %2").arg(i).arg(difference)));
        squares += difference * difference;
    }
    QVERIFY(std::sqrt(squares / static_cast<double>(derived.size())) < 0.7);
}

void TestEcgLoader::storedAndComputedFilesShowTheSameLeads()
{
    REQUIRE_FIXTURES();
    // The first file stores eight leads, so its limb leads are computed; the second stores all
    // twelve.
    const EcgLoader::Result computed = EcgLoader::load(TestPaths::fixture(QStringLiteral("ecg/real12-8stored.rcd")));
    const EcgLoader::Result stored = EcgLoader::load(TestPaths::fixture(QStringLiteral("ecg/real12-all.rcd")));
    QVERIFY(computed.recording && stored.recording);
    QCOMPARE(computed.recording->displayedLeadCount, 12);
    QCOMPARE(stored.recording->displayedLeadCount, 12);
    QCOMPARE(computed.recording->samplesPerLead, 19200);
    QCOMPARE(stored.recording->samplesPerLead, 19200);
    QCOMPARE(computed.recording->duration, 38);
    for (int lead = 0; lead < 12; ++lead) {
        const qint16* a = computed.recording->lead(lead);
        const qint16* b = stored.recording->lead(lead);
        QVERIFY(a && b);
        const bool limb = lead >= 2 && lead <= 5;
        for (int i = 0; i < 19200; ++i) {
            // Filtered computed minus filtered recorded limb leads stay within 2 steps; the rest is equal.
            if (limb ? std::abs(a[i] - b[i]) > 2 : a[i] != b[i]) {
                QFAIL(qPrintable(QStringLiteral("lead %1 sample %2: %3 vs %4").arg(lead).arg(i).arg(a[i]).arg(b[i])));
            }
        }
    }
}

void TestEcgLoader::readerEmitsDataReadyOnce()
{
    EcgTestFile file;
    file.fill(5000, 8, [](int f, int c) { return f + c; });
    const QString path = m_dir.filePath(QStringLiteral("ready.rcd"));
    QVERIFY(file.write(path));
    CDataProcess reader(path);
    QSignalSpy ready(&reader, &CDataProcess::dataReady);
    // The file name is known at once, but no recording exists until dataReady arrives.
    QCOMPARE(reader.fileName(), QStringLiteral("ready.rcd"));
    QVERIFY(!reader.recording());
    QVERIFY(ready.wait(5000));
    QCOMPARE(ready.count(), 1);
    // dataReady's first argument must be 1.
    QCOMPARE(ready.at(0).at(0).toInt(), 1);
    QVERIFY(reader.recording());
    QCOMPARE(reader.recording()->info().samplesPerLead, 5000);
}

void TestEcgLoader::readerWithoutLeadsReportsTheFailure()
{
    EcgTestFile file;
    file.flags = QByteArray(12, '0');
    file.fill(10, 1, [](int, int) { return 0; });
    const QString path = m_dir.filePath(QStringLiteral("noleads.rcd"));
    QVERIFY(file.write(path));
    // An unreadable lead layout and a missing file must be reported as distinct failures.
    const std::pair<QString, EcgFileInfo::Failure> cases[] = {
        {path, EcgFileInfo::Failure::NoLeads},
        {m_dir.filePath(QStringLiteral("missing.rcd")), EcgFileInfo::Failure::Unopenable}};
    for (const auto& [name, failure] : cases) {
        CDataProcess reader(name);
        QSignalSpy ready(&reader, &CDataProcess::dataReady);
        QSignalSpy failed(&reader, &CDataProcess::openFailed);
        // QTRY_COMPARE runs the event loop until the queued openFailed signal has been delivered.
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!reader.errorText().isEmpty());
        QCOMPARE(reader.failure(), failure);
        QCOMPARE(ready.count(), 0);
        QVERIFY(!reader.recording());
    }
}

void TestEcgLoader::readerDestroyedWhileLoading()
{
    EcgTestFile file;
    // Two million frames of eight leads make loading long enough for the first rounds to be
    // destroyed mid-load.
    file.fill(2000000, 8, [](int f, int c) { return f ^ c; });
    const QString path = m_dir.filePath(QStringLiteral("long.rcd"));
    QVERIFY(file.write(path));
    QObject receiver;
    int events = 0;
    for (int round = 0; round < 5; ++round) {
        auto reader = std::make_unique<CDataProcess>(path);
        connect(reader.get(), &CDataProcess::dataReady, &receiver, [&events] { ++events; });
        if (round == 4) {
            QThread::msleep(400); // let the last one finish and queue its event before it is destroyed
        }
        // Destroying the reader must drop any dataReady it has not yet delivered, including one
        // already queued in round 4.
        reader.reset();
    }
    // Processes events so that any queued dataReady would reach the receiver before the count is
    // checked.
    QTest::qWait(200);
    QCOMPARE(events, 0);
}

void TestEcgLoader::readerOpensADayLongRecordingInBoundedMemory()
{
    const auto peakResident = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return qint64{-1};
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                // VmHWM is given in kB, so the number is multiplied by 1024 to get bytes.
                return line.mid(6).trimmed().split(' ').at(0).toLongLong() * 1024;
            }
        }
        return qint64{-1};
    };
    const qint64 before = peakResident();
    if (before < 0) {
        QSKIP("no peak resident size in /proc/self/status on this system");
    }
    // 24 hours of 8 stored leads at 500 Hz (691 MB, sparse): the twelve displayed leads would take
    // over 1 GB if they were held whole.
    EcgTestFile header;
    header.endTime = header.startTime + 86400;
    const QString path = m_dir.filePath(QStringLiteral("day.rcd"));
    QVERIFY(header.write(path));
    QFile file(path);
    // 500 + 86400 × 500 × 16 = 691200500 bytes: the header plus 16 bytes per frame for eight
    // 16-bit leads.
    QVERIFY(file.resize(500 + qint64{86400} * 500 * 16));

    CDataProcess reader(path);
    QSignalSpy ready(&reader, &CDataProcess::dataReady);
    QVERIFY(ready.wait(10000));
    const EcgSampleSource& source = *reader.recording();
    QCOMPARE(source.info().samplesPerLead, 86400 * 500);
    std::vector<qint16> screen(10000);
    // 21600000 is the twelve-hour mark at 500 Hz, and 43190000 is the last 10000-sample window of
    // the 43200000 samples.
    for (const qint64 position : {qint64{0}, qint64{21600000}, qint64{43190000}}) {
        source.lookingAt(position, 10000, 1);
        // aVF is a computed lead, so this exercises deriving samples on demand for the requested
        // window.
        source.copySamples(EcgLeads::aVF, position, 10000, screen.data());
    }
    const qint64 grown = peakResident() - before;
    // Growth of the peak resident size must stay under 128 MiB.
    QVERIFY2(grown < 128 * 1024 * 1024, qPrintable(QStringLiteral("%1 MiB").arg(grown >> 20)));
}

QTEST_GUILESS_MAIN(TestEcgLoader)
#include "test_ecgloader.moc"
