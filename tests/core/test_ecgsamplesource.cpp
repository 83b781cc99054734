/*
 * Checks that EcgSampleSource and EcgBlockMaker hand out exactly the samples a reference computes:
 * the whole file loaded unfiltered by EcgLoader, then each lead run through a fresh
 * BaselineFilter::Stepper. One test opens sources on fixture or generated files, starts
 * prefetching, and compares every displayed lead over many windows while lookingAt keeps steering
 * the worker. Two tests use FailingFile to make reads past a byte offset fail: one checks that a
 * damaged area zeroes every later sample, the other that opening needs only the header. The last
 * drives one EcgBlockMaker workspace through long spans, the last of which reaches past the
 * readable frames.
 */
#include "core/ecg/baselinefilter.h"
#include "core/ecg/ecgblockmaker.h"
#include "core/ecg/ecgfileinfo.h"
#include "core/ecg/ecgloader.h"
#include "core/ecg/ecgsamplesource.h"
#include "support/ecgtestfile.h"
#include "support/testpaths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Samples per block of EcgBlockMaker; the windows and the generated lengths are built from its
// multiples so that block boundaries are crossed.
constexpr qint64 Block = EcgBlockMaker::BlockSamples;

using Leads = std::array<std::vector<qint16>, EcgLeads::Count>;

// The display samples by the definition: the unfiltered leads of the whole-file load, inputs from
// zeroFrom on taken as zero, each lead fed through a fresh per-sample filter.
Leads literal(const QString& path, qint64 zeroFrom = -1)
{
    // Filter::None gives the raw stored samples, so the only filtering the source is compared
    // against is the stepper below; a failed load leaves every lead empty.
    const EcgLoader::Result raw = EcgLoader::load(path, nullptr, EcgLoader::Filter::None);
    Leads leads;
    if (!raw.recording) {
        return leads;
    }
    // A half window of 0 means no filtering for this rate, and each input is then pushed
    // unchanged.
    const int half = BaselineFilter::halfWindowFor(raw.recording->samplingRate);
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        const qint16* samples = raw.recording->lead(lead);
        // Leads the recording does not hold stay empty; the callers compare only displayed leads.
        if (samples == nullptr) {
            continue;
        }
        BaselineFilter::Stepper stepper(half);
        for (qint64 i = 0; i < raw.recording->samplesPerLead; ++i) {
            // zeroFrom -1 turns zeroing off; otherwise inputs from zeroFrom on are 0, but they
            // still go through the same stepper, so the outputs there remain filtered values.
            const qint16 input = zeroFrom >= 0 && i >= zeroFrom ? qint16{0} : samples[i];
            leads[static_cast<std::size_t>(lead)].push_back(half == 0 ? input : stepper.step(input));
        }
    }
    return leads;
}

// The start, the end, both sides of every block boundary, random windows and the whole lead.
std::vector<std::pair<qint64, qint64>> windows(qint64 total, quint32 seed)
{
    // The first 1000 samples, the last 1000 and the whole lead, each clipped to total; a
    // 300-sample lead gives (0, 300) three times.
    std::vector<std::pair<qint64, qint64>> out{{0, std::min<qint64>(total, 1000)},
                                               {std::max<qint64>(0, total - 1000), std::min<qint64>(total, 1000)},
                                               {0, total}};
    // For each boundary b: from b - 800 to b + 800 clipped at total, then the last sample before b
    // and the first at b. With total = Block + 1, b = Block gives (Block - 800, 801), ending
    // exactly at total.
    for (qint64 boundary = Block; boundary < total; boundary += Block) {
        out.emplace_back(std::max<qint64>(0, boundary - 800), std::min<qint64>(total, boundary + 800) - boundary + 800);
        out.emplace_back(boundary - 1, 1);
        out.emplace_back(boundary, 1);
    }
    QRandomGenerator random(seed);
    // Twenty random windows of 1 to min(total - first, 3 × Block) samples, so none runs past the
    // end; total > 0 keeps bounded from being given 0.
    for (int i = 0; i < 20 && total > 0; ++i) {
        const qint64 first = random.bounded(total);
        out.emplace_back(first, 1 + random.bounded(std::min<qint64>(total - first, 3 * Block)));
    }
    // Shuffled with the same seeded generator, so the order is mixed yet repeats for a given seed.
    std::shuffle(out.begin(), out.end(), random);
    return out;
}

// A file whose bytes from failFrom on cannot be read, like a damaged disk area.
class FailingFile : public QFile
{
public:
    FailingFile(const QString& path, qint64 failFrom)
        : QFile(path)
        , m_failFrom(failFrom)
    {
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // A read whose end would pass m_failFrom fails whole, even when it starts before it; reads
        // that end at or before it go through. The tests open the file Unbuffered, so each read
        // the source makes arrives here with its own position and size.
        if (pos() + maxSize > m_failFrom) {
            return -1;
        }
        return QFile::readData(data, maxSize);
    }

private:
    qint64 m_failFrom;
};

} // namespace

class TestEcgSampleSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samplesEqualTheLiteralFilter_data();
    void samplesEqualTheLiteralFilter();
    void readErrorZeroesTheRest_data();
    void readErrorZeroesTheRest();
    void openReadsOnlyTheHeader();
    void longSpansWithOneWorkspaceEqualTheLiteralFilter_data();
    void longSpansWithOneWorkspaceEqualTheLiteralFilter();

private:
    QString realRepeated(const QString& fixture, int times);
    QTemporaryDir m_dir;
};

// Copies a fixture into the temporary folder with its first 500 bytes, the header, once and the
// rest repeated times times; returns an empty path if reading or writing fails, which the caller's
// path check catches.
QString TestEcgSampleSource::realRepeated(const QString& fixture, int times)
{
    QFile in(TestPaths::fixture(fixture));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = in.readAll();
    QByteArray out = bytes.left(500);
    for (int i = 0; i < times; ++i) {
        out += bytes.mid(500);
    }
    // The name carries the count and the fixture's own name, so rows do not overwrite each other's
    // copies.
    const QString path =
        m_dir.filePath(QStringLiteral("repeated-%1-%2").arg(times).arg(fixture.section(QLatin1Char('/'), -1)));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() ? path : QString();
}

void TestEcgSampleSource::samplesEqualTheLiteralFilter_data()
{
    QTest::addColumn<QString>("fixture"); // empty for a generated file
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("rate");
    // One character per lead, '1' for each stored lead; the count of ones is the channel count
    // given to fill.
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<int>("frames");
    // Fixture rows leave rate, flags and frames empty or 0; generated rows leave the fixture empty
    // and repeat 0.
    QTest::newRow("real, 8 stored") << QStringLiteral("ecg/real12-8stored.rcd") << 1 << 0 << QByteArray() << 0;
    QTest::newRow("real, 8 stored, 5 times over three blocks")
        << QStringLiteral("ecg/real12-8stored.rcd") << 5 << 0 << QByteArray() << 0;
    QTest::newRow("real, all stored, 4 times") << QStringLiteral("ecg/real12-all.rcd") << 4 << 0 << QByteArray() << 0;
    const QByteArray eight = QByteArrayLiteral("110000111111");
    for (const int rate : {200, 250, 500}) {
        QTest::addRow("generated %d Hz, 8 stored", rate) << QString() << 0 << rate << eight << 100000;
    }
    QTest::newRow("generated 500 Hz, lead I alone, two whole blocks")
        << QString() << 0 << 500 << QByteArrayLiteral("100000000000") << int(2 * Block);
    QTest::newRow("generated 250 Hz, one sample in the last block") << QString() << 0 << 250 << eight << int(Block + 1);
    // 100 frames, fewer than the filter's warm-up, so the whole lead lies in its start.
    QTest::newRow("generated 500 Hz, shorter than the warm-up") << QString() << 0 << 500 << eight << 100;
}

void TestEcgSampleSource::samplesEqualTheLiteralFilter()
{
    QFETCH(QString, fixture);
    QFETCH(int, repeat);
    QFETCH(int, rate);
    QFETCH(QByteArray, flags);
    QFETCH(int, frames);
    QString path;
    // repeat 1 uses the fixture where it is; larger counts build a longer copy.
    if (!fixture.isEmpty()) {
        REQUIRE_FIXTURES();
        path = repeat == 1 ? TestPaths::fixture(fixture) : realRepeated(fixture, repeat);
    } else {
        EcgTestFile file;
        file.samplingRate = rate;
        file.flags = flags;
        // Seeded with rate + frames, so each generated row draws the same samples on every run.
        QRandomGenerator random(static_cast<quint32>(rate + frames));
        // Noise over a wandering baseline, with full-scale extremes now and then.
        file.fill(frames, static_cast<int>(flags.count('1')), [&random](int f, int c) {
            // About one sample in fifty is a full-scale extreme; otherwise a slow ramp per channel
            // plus noise, e.g. frame 70 of channel 1 gives (10 + 1000) % 20000 - 10000 = -8990,
            // plus noise in [-300, 300).
            if (random.bounded(50) == 0) {
                return random.bounded(2) == 0 ? -32768 : 32767;
            }
            return (f / 7 + c * 1000) % 20000 - 10000 + random.bounded(-300, 300);
        });
        path = m_dir.filePath(QStringLiteral("generated.rcd"));
        QVERIFY(file.write(path));
    }
    QVERIFY(!path.isEmpty());
    // The reference is computed from the same file before the source opens it.
    const Leads expected = literal(path);
    EcgSampleSource::Opened opened = EcgSampleSource::open(path);
    QVERIFY2(opened.source, qPrintable(opened.error));
    const EcgSampleSource& source = *opened.source;
    // Prefetching starts before the first window, so the worker runs alongside every copySamples
    // call below.
    opened.source->startPrefetch();
    const qint64 total = source.info().samplesPerLead;
    // Flipped before each lookingAt call, -1 first, so both directions are given in turn.
    int direction = 1;
    // The seed is the lead length, so each file gets its own repeatable set of windows.
    for (const auto& [first, count] : windows(total, static_cast<quint32>(total))) {
        // The worker makes blocks around each window while the reader asks for it.
        source.lookingAt(first, count, direction = -direction);
        for (int lead = 0; lead < EcgLeads::Count; ++lead) {
            // Leads the file does not display are skipped; their reference may be empty.
            if (!source.info().displays(lead)) {
                continue;
            }
            std::vector<qint16> got(static_cast<std::size_t>(count));
            source.copySamples(lead, first, count, got.data());
            const auto& want = expected[static_cast<std::size_t>(lead)];
            // Checked for each window so that a reference shorter than the source fails here
            // rather than being read past its end.
            QCOMPARE(qint64(want.size()), total);
            // Compares the copied samples with the reference from first on; the message gives the
            // first differing sample by its index in the lead.
            const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin() + first);
            if (mismatch.first != got.end()) {
                QFAIL(qPrintable(QStringLiteral("lead %1, sample %2: %3 instead of %4")
                                     .arg(EcgLeads::name(lead))
                                     .arg(first + (mismatch.first - got.begin()))
                                     .arg(*mismatch.first)
                                     .arg(*mismatch.second)));
            }
        }
    }
}

void TestEcgSampleSource::readErrorZeroesTheRest_data()
{
    // The first read that meets the damage; every read after it sees the same samples.
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("count");
    // Ten samples from 2 × Block on: the first read starts inside the damaged third block.
    QTest::newRow("the damaged block") << 2 * Block << qint64{10};
    // Samples 0 to 4 × Block - 1: the blocks before the damage are made first, then the damaged
    // one is met.
    QTest::newRow("the blocks before it made first") << qint64{0} << 4 * Block;
}

void TestEcgSampleSource::readErrorZeroesTheRest()
{
    QFETCH(qint64, first);
    QFETCH(qint64, count);
    EcgTestFile file;
    // Four whole blocks of 8 stored channels; the damage lies in the third.
    file.fill(int(4 * Block), 8, [](int f, int c) { return (f * 37 + c * 101) % 3000 - 1500; });
    const QString path = m_dir.filePath(QStringLiteral("damaged.rcd"));
    QVERIFY(file.write(path));
    // The damage starts inside the third block: its read (from 2H frames before the block) fails, and
    // from where that read started every frame reads as zero, as after a failed whole-file read.
    const qint64 frameBytes = 16;
    // With 16 bytes per frame, 8 stored 2-byte samples, the failing byte lies past the 500-byte
    // header and 2 × Block + 100 frames, 100 frames into the third block.
    auto device = std::make_unique<FailingFile>(path, 500 + (2 * Block + 100) * frameBytes);
    QVERIFY(device->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EcgSampleSource::Opened opened = EcgSampleSource::open(std::move(device), path);
    QVERIFY(opened.source);
    const qint64 total = opened.source->info().samplesPerLead;
    std::vector<qint16> got(static_cast<std::size_t>(total));
    // This first read meets the damage; whole leads read afterwards must give the same samples
    // whatever read came first.
    opened.source->copySamples(EcgLeads::V1, first, count, got.data());
    // Zeroing from 2 × Block - 700 puts it where the failed read started, 2H = 700 frames before
    // the third block as described above.
    const Leads expected = literal(path, 2 * Block - 2 * 350);
    // Each of these leads is read in full, 0 to total, into the buffer sized for total.
    for (const int lead : {EcgLeads::I, EcgLeads::aVL, EcgLeads::V6}) {
        opened.source->copySamples(lead, 0, total, got.data());
        const auto& want = expected[static_cast<std::size_t>(lead)];
        const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
        QVERIFY2(mismatch.first == got.end(),
                 qPrintable(
                     QStringLiteral("lead %1, sample %2").arg(EcgLeads::name(lead)).arg(mismatch.first - got.begin())));
    }
}

void TestEcgSampleSource::openReadsOnlyTheHeader()
{
    EcgTestFile file;
    file.fill(int(3 * Block), 8, [](int f, int c) { return f + c; });
    const QString path = m_dir.filePath(QStringLiteral("header.rcd"));
    QVERIFY(file.write(path));
    // Every byte after the header fails: opening still gives the whole description.
    auto device = std::make_unique<FailingFile>(path, 500);
    QVERIFY(device->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EcgSampleSource::Opened opened = EcgSampleSource::open(std::move(device), path);
    QVERIFY2(opened.source, qPrintable(opened.error));
    // The length and lead counts come from the header alone: 8 stored channels here give 12
    // displayed leads.
    QCOMPARE(opened.source->info().samplesPerLead, int(3 * Block));
    QCOMPARE(opened.source->info().displayedLeadCount, 12);
    // fileName is the last part of the path given to open.
    QCOMPARE(opened.source->info().fileName, QStringLiteral("header.rcd"));
}

// What the analysis does: spans many times a read piece long, one after another with the same
// workspace (larger ones before smaller, so that its buffers hold more than a span), the last reaching
// past the frames that can be read.
void TestEcgSampleSource::longSpansWithOneWorkspaceEqualTheLiteralFilter_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<int>("rate");
    QTest::newRow("8 stored, 500 Hz") << QByteArrayLiteral("110000111111") << 500;
    QTest::newRow("all 12 stored, 250 Hz") << QByteArrayLiteral("111111111111") << 250;
    QTest::newRow("3 stored, 200 Hz") << QByteArrayLiteral("100000110000") << 200;
}

void TestEcgSampleSource::longSpansWithOneWorkspaceEqualTheLiteralFilter()
{
    QFETCH(QByteArray, flags);
    QFETCH(int, rate);
    // Number of stored channels, the count of '1' in flags.
    const int stored = static_cast<int>(flags.count('1'));
    const int frames = 300000;
    EcgTestFile file;
    file.samplingRate = rate;
    file.flags = flags;
    // A ramp plus a step of 9000 that switches every 9 frames: frames 9 to 17 carry it, 18 to 26
    // do not.
    file.fill(frames, stored, [](int f, int c) { return (f * 37 + c * 1013) % 6000 - 3000 + (f / 9 % 2) * 9000; });
    const QString path = m_dir.filePath(QStringLiteral("spans.rcd"));
    QVERIFY(file.write(path));
    // The last 1234 frames count as unreadable, and the reference zeroes them, so a span past them
    // must read as the filter's output on zeros.
    const qint64 readable = frames - 1234;
    const Leads expected = literal(path, readable);

    auto device = std::make_unique<QFile>(path);
    QVERIFY(device->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // The description is read from the open device, which the maker then takes over.
    const std::optional<EcgRecordingInfo> info = EcgFileInfo::read(*device, path, nullptr);
    QVERIFY(info);
    // Filter::Baseline must give the same output as the reference's per-sample stepper.
    const EcgBlockMaker maker(*info, std::move(device), EcgLoader::Filter::Baseline);
    EcgBlockMaker::Workspace workspace;
    // After the two long spans comes a short one, so the reused buffers are larger than it;
    // (250000, 50000) ends at frame 300000, past readable at 298766; the last three samples end
    // just before the second block boundary.
    const std::vector<std::pair<qint64, qint64>> spans{
        {100000, 150000}, {0, 100000}, {12345, 777}, {250000, frames - 250000}, {2 * Block - 5, 3}};
    for (const auto& [first, length] : spans) {
        maker.makeRange(first, length, readable, workspace);
        // failedAt stays unset when every read the span needs succeeds.
        QVERIFY(!workspace.made.failedAt);
        // made.samples holds length samples for each displayed lead, one lead after another in
        // lead order, which got walks through below.
        QCOMPARE(qint64(workspace.made.samples.size()), info->displayedLeadCount * length);
        const qint16* got = workspace.made.samples.data();
        for (int lead = 0; lead < EcgLeads::Count; ++lead) {
            if (!info->displays(lead)) {
                continue;
            }
            const auto& want = expected[static_cast<std::size_t>(lead)];
            const auto mismatch = std::mismatch(got, got + length, want.begin() + first);
            QVERIFY2(mismatch.first == got + length, qPrintable(QStringLiteral("span at %1, lead %2, sample %3")
                                                                    .arg(first)
                                                                    .arg(EcgLeads::name(lead))
                                                                    .arg(first + (mismatch.first - got))));
            // On to the next displayed lead's run of samples.
            got += length;
        }
    }
}

QTEST_GUILESS_MAIN(TestEcgSampleSource)
#include "test_ecgsamplesource.moc"
