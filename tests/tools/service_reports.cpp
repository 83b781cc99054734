/*
 * Tests the reference service's report code at two levels: directly, by calling ReportFigures,
 * StripFile and ReportStrips on loaded or synthetic recordings, and end to end, by starting
 * movira-service, logging in as its demo user and reading strip files over the transfer protocol.
 * countRPeaks gives a beat count independent of the code under test, and stripPages both checks
 * the strip file layout and decodes its PNG pages so tests can count and inspect them. Tests
 * reading the recording fixture skip when the shared fixtures are absent; the end-to-end ones fail
 * when the service cannot be started.
 */
#include "core/data/currentuser.h"
#include "core/data/reportinformation.h"
#include "core/data/userinformation.h"
#include "core/ecg/ecgloader.h"
#include "core/service/passwordhash.h"
#include "core/service/servicetoken.h"
#include "core/service/uploadregistration.h"
#include "core/transfer/transfersocket.h"
#include "core/transfer/uploadconversation.h"
#include "service/reportfigures.h"
#include "service/reportstrips.h"
#include "service/stripfile.h"
#include "support/ecgreference.h"
#include "support/loopbacktransfer.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "support/testpaths.h"
#include "syntheticecg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// A real 12-lead recording of about 38.4 s, used by the beat count, strip and upload tests.
const QString kRecording = QStringLiteral("ecg/real12-8stored.rcd");

// R peaks counted the plain way on a lead with tall upright R waves: local maxima above half the
// lead's maximum, at least 250 ms (125 samples at 500 Hz) apart.
int countRPeaks(const std::vector<qint16>& lead)
{
    const qint16 top = *std::max_element(lead.begin(), lead.end());
    std::vector<std::size_t> peaks;
    for (std::size_t i = 1; i + 1 < lead.size(); ++i) {
        // A sample qualifies when it is above half the top, not lower than its left neighbour and
        // strictly higher than its right one, so a flat-topped peak is counted once, at its last
        // sample.
        if (lead[i] <= top / 2 || lead[i] < lead[i - 1] || lead[i] <= lead[i + 1]) {
            continue;
        }
        // A candidate within 125 samples of the last peak replaces it only when taller, e.g.
        // maxima at 1000 and 1080 with the second taller leave one peak at 1080; a candidate
        // further away starts a new peak.
        if (!peaks.empty() && i - peaks.back() < 125) {
            if (lead[i] > lead[peaks.back()]) {
                peaks.back() = i;
            }
        } else {
            peaks.push_back(i);
        }
    }
    return static_cast<int>(peaks.size());
}

// Checks the strip file layout and returns its page images; empty after a failed check.
QList<QImage> stripPages(const QByteArray& file)
{
    QList<QImage> pages;
    // Layout: a little-endian 32-bit page count, a table of 4-byte offset and 4-byte size pairs,
    // then the PNG pages; two pages give a 20-byte head (4 + 8 × 2), so the first page must start
    // at 20.
    if (file.size() < 4) {
        return pages;
    }
    const quint32 count = TransferProtocol::readLe32(file.constData());
    const qint64 tableEnd = 4 + 8 * qint64(count);
    // A count of zero, or a table running past the end, is rejected before any entry is read.
    if (count == 0 || tableEnd > file.size()) {
        return pages;
    }
    qint64 expectedOffset = tableEnd;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 offset = TransferProtocol::readLe32(file.constData() + 4 + 8 * i);
        const quint32 size = TransferProtocol::readLe32(file.constData() + 8 + 8 * i);
        // The pages follow the table back to back and end with the file.
        if (offset != expectedOffset || offset + qint64(size) > file.size()) {
            return {};
        }
        QImage image;
        // Any page that is not a decodable PNG rejects the whole file.
        if (!image.loadFromData(file.mid(offset, size), "PNG")) {
            return {};
        }
        pages.append(image);
        expectedOffset += size;
    }
    // Bytes after the last page reject the file too, so the pages must fill it exactly.
    return expectedOffset == file.size() ? pages : QList<QImage>();
}

} // namespace

// The reference service's report figures and strip files: measured on a real recording, packed in
// the strip file layout, and served after an upload.
class TestServiceReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beatCountOfRealRecording();
    void syntheticRates_data();
    void syntheticRates();
    void flatRecordingKeepsPlausibleFigures();
    void stripFileOfRealRecording();
    void stripsArePrintedOnPaper();
    void stripNamesStayInFolder_data();
    void stripNamesStayInFolder();
    void uploadedRecordingHasFiguresAndStrips();
    void seededReportHasStrips();

private:
    QByteArray fetchStrips(ReferenceService& service, const QString& dataId);
    std::shared_ptr<UserInformation> logIn(ReferenceService& service);
};

void TestServiceReports::beatCountOfRealRecording()
{
    REQUIRE_FIXTURES();
    const EcgLoader::Result loaded = EcgLoader::load(TestPaths::fixture(kRecording));
    QVERIFY(loaded.recording);
    const int expected = countRPeaks(EcgReference::lead(QStringLiteral("I")));
    QVERIFY(expected > 40);
    // The figures come back as JSON; hbc must lie within one of the peak count, allowing for a
    // beat cut at an edge.
    const QJsonObject figures = ReportFigures::measured(QStringLiteral("abc"), *loaded.recording);
    QVERIFY2(
        qAbs(figures.value(QLatin1String("hbc")).toInt() - expected) <= 1,
        qPrintable(
            QStringLiteral("%1 beats, %2 R peaks").arg(figures.value(QLatin1String("hbc")).toInt()).arg(expected)));
    // 38.4 s with about 52 beats: a steady rate near 82 per minute.
    const int average = figures.value(QLatin1String("hra")).toInt();
    QVERIFY(average >= 78 && average <= 86);
    // hrm may not be below hra nor hrmi above it, and their spread must stay under 10.
    QVERIFY(figures.value(QLatin1String("hrm")).toInt() >= average);
    QVERIFY(figures.value(QLatin1String("hrmi")).toInt() <= average);
    QVERIFY(figures.value(QLatin1String("hrm")).toInt() - figures.value(QLatin1String("hrmi")).toInt() < 10);
    QCOMPARE(figures.value(QLatin1String("lpc")).toInt(), 0);
}

void TestServiceReports::syntheticRates_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("slow") << 40;
    QTest::newRow("normal") << 72;
    QTest::newRow("fast") << 150;
}

void TestServiceReports::syntheticRates()
{
    QFETCH(int, rate);
    const int seconds = 60;
    // Three leads at a steady rate for 60 s: the beat count and every rate figure must equal the
    // rate within one.
    const std::unique_ptr<EcgRecording> recording =
        SyntheticEcg(500, rate).recording(0, seconds, {EcgLeads::II, EcgLeads::V1, EcgLeads::V5});
    QVERIFY(recording);
    const QJsonObject figures = ReportFigures::measured(QStringLiteral("abc"), *recording);
    QVERIFY(qAbs(figures.value(QLatin1String("hbc")).toInt() - rate) <= 1);
    QVERIFY(qAbs(figures.value(QLatin1String("hra")).toInt() - rate) <= 1);
    QVERIFY(qAbs(figures.value(QLatin1String("hrm")).toInt() - rate) <= 1);
    QVERIFY(qAbs(figures.value(QLatin1String("hrmi")).toInt() - rate) <= 1);
    // 40 per minute is a 1.5 s interval, not a long pause.
    QCOMPARE(figures.value(QLatin1String("lpc")).toInt(), 0);
}

void TestServiceReports::flatRecordingKeepsPlausibleFigures()
{
    std::unique_ptr<EcgRecording> recording =
        SyntheticEcg(500, 72).recording(0, 20, {EcgLeads::II, EcgLeads::V1, EcgLeads::V5});
    QVERIFY(recording);
    // Every present lead is overwritten with the constant 5, leaving no beats to find.
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (recording->leads[static_cast<std::size_t>(lead)]) {
            std::fill_n(recording->leads[static_cast<std::size_t>(lead)].get(), recording->samplesPerLead, qint16(5));
        }
    }
    // measured must then equal plausible for 20 s exactly, so the duration is set to match.
    recording->duration = 20;
    QCOMPARE(ReportFigures::measured(QStringLiteral("abc"), *recording),
             ReportFigures::plausible(QStringLiteral("abc"), 20));
}

void TestServiceReports::stripFileOfRealRecording()
{
    REQUIRE_FIXTURES();
    const EcgLoader::Result loaded = EcgLoader::load(TestPaths::fixture(kRecording));
    QVERIFY(loaded.recording);
    const QList<QImage> pages = stripPages(StripFile::render(*loaded.recording, QStringLiteral("real12.rcd")));
    // 38.4 s are four bands of 10 s, three to a page.
    QCOMPARE(pages.size(), 2);
    for (const QImage& page : pages) {
        QCOMPARE(page.size(), QSize(794, 1123));
    }
    // The second page has no band where the first has its third.
    QVERIFY(pages.at(0).copy(12, 740, 770, 300).convertToFormat(QImage::Format_RGB32)
            != QImage(770, 300, QImage::Format_RGB32));
    QCOMPARE(pages.at(1).pixel(400, 1000), qRgb(255, 255, 255));
}

void TestServiceReports::stripsArePrintedOnPaper()
{
    // Strips go on paper with the report: white paper, pink squares and a black trace, as ECG paper is
    // printed, and none of the screen's dark paper or bright trace.
    const std::unique_ptr<EcgRecording> recording =
        SyntheticEcg(500, 72).recording(0, 10, {EcgLeads::II, EcgLeads::V1, EcgLeads::V5});
    // Ten seconds make one band, so one page.
    const QList<QImage> pages = stripPages(StripFile::render(*recording, QStringLiteral("synthetic.rcd")));
    QCOMPARE(pages.size(), 1);
    // Converted so that pixel() gives plain RGB whatever format the PNG decoded to.
    const QImage page = pages.at(0).convertToFormat(QImage::Format_RGB32);
    int paper = 0;
    int pink = 0;
    int black = 0;
    int screen = 0;
    // Inside the band: below the caption and the band's time line, between the margins.
    const QRect band(12, 70, 770, 260);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor c = QColor::fromRgb(page.pixel(x, y));
            // paper counts reddish-white pixels, pink those whose red clearly leads a matched
            // green and blue, black the dark ones; the sets overlap, so only lower bounds are
            // checked.
            paper += c.red() > 200 && c.red() >= c.green() && c.red() >= c.blue() ? 1 : 0;
            pink += c.red() > 200 && c.green() < c.red() - 30 && qAbs(c.green() - c.blue()) < 30 ? 1 : 0;
            black += c.red() < 80 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            // The screen's teal paper and green trace have more green than red; grey and pink do not.
            screen += c.green() > c.red() + 25 ? 1 : 0;
        }
    }
    const int area = band.width() * band.height();
    const QString counts =
        QStringLiteral("paper %1, pink %2, black %3 of %4").arg(paper).arg(pink).arg(black).arg(area);
    // The band is 770 × 260 = 200200 pixels, so this needs over 180180 paper pixels, over 10010
    // pink and over 1000 black.
    QVERIFY2(paper > area * 9 / 10, qPrintable(counts));
    QVERIFY2(pink > area / 20, qPrintable(counts));
    QVERIFY2(black > 1000, qPrintable(counts));
    QCOMPARE(screen, 0);
}

void TestServiceReports::stripNamesStayInFolder_data()
{
    QTest::addColumn<QString>("dataId");
    QTest::addColumn<bool>("accepted");
    // Only the hex identifier is accepted; the others climb out, nest, are empty or have 56
    // characters.
    QTest::newRow("hex identifier") << QStringLiteral("0a1b2c3d4e5f") << true;
    QTest::newRow("parent folder") << QStringLiteral("../x") << false;
    QTest::newRow("sub folder") << QStringLiteral("a/b") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("too long") << QString(56, QLatin1Char('a')) << false;
}

void TestServiceReports::stripNamesStayInFolder()
{
    QFETCH(QString, dataId);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // The strips folder sits one level below the temporary folder, so a name escaping it would
    // land in the folder checked at the end.
    const QString folder = dir.filePath(QStringLiteral("strips"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray file = StripFile::pack({QByteArrayLiteral("page")});
    // store reports whether it took the name, and load must then give back the stored bytes or
    // nothing.
    QCOMPARE(ReportStrips::store(folder, dataId, file), accepted);
    QVERIFY(ReportStrips::load(folder, dataId) == (accepted ? std::optional(file) : std::nullopt));
    // No file may appear beside the strips folder in any row, so even a rejected "../x" wrote
    // nothing there.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

std::shared_ptr<UserInformation> TestServiceReports::logIn(ReferenceService& service)
{
    // Unlike useDemoAccount, this allows 30 s before a stall counts and leaves the transfer port
    // setting alone.
    pointServiceClientAt(service.httpPort(), 30);
    QString hash;
    HashPassword(service.demoPassword(), hash);
    auto user = UserInformation::create();
    QString message;
    // The logged-in user on an answer of 1, null on any other.
    return user->userLogin(service.demoUser(), hash, 0, 0, message) == 1 ? user : nullptr;
}

QByteArray TestServiceReports::fetchStrips(ReferenceService& service, const QString& dataId)
{
    TransferSocket socket;
    // Connects with the current ServiceToken value as credential.
    socket.Connect(QStringLiteral("127.0.0.1"), QString::number(service.tcpPort()),
                   ServiceToken::instance().value().toLatin1());
    // One reply buffer of the protocol's body limit is reused by every request.
    std::vector<char> reply(TransferProtocol::BodySizeLimit);
    const auto read = [&](qint32 offset, qint32 length) {
        const QByteArray request =
            TransferProtocol::buildRequest(dataId.toLatin1(), TransferProtocol::KindReportPages, offset, length);
        // replyLength goes in as the buffer size and comes back as the length received.
        int replyLength = static_cast<int>(reply.size());
        if (socket.Exchange(TransferProtocol::Command::ReadData, request.constData(), static_cast<int>(request.size()),
                            reply.data(), &replyLength)
            != 1) {
            return QByteArray();
        }
        return QByteArray(reply.data(), replyLength);
    };
    // A read at offset 0 with length 0 asks for the size: the first 4 bytes of the answer are the
    // file's length, little-endian.
    const QByteArray sizeReply = read(0, 0);
    // A missing or short answer, as for an identifier with no strips, gives an empty result.
    if (sizeReply.size() < 4) {
        return {};
    }
    const qint32 size = static_cast<qint32>(TransferProtocol::readLe32(sizeReply.constData()));
    QByteArray file;
    // The file is then asked for from its current length in pieces of at most ChunkSize; if
    // ChunkSize were 1000, a 2500-byte file would come as 1000, 1000 and 500.
    while (file.size() < size) {
        const QByteArray part =
            read(static_cast<qint32>(file.size()),
                 std::min<qint32>(TransferProtocol::ChunkSize, size - static_cast<qint32>(file.size())));
        // An empty piece would otherwise repeat the same request forever, so it ends the fetch
        // with nothing.
        if (part.isEmpty()) {
            return {};
        }
        file.append(part);
    }
    return file;
}

void TestServiceReports::uploadedRecordingHasFiguresAndStrips()
{
    REQUIRE_FIXTURES();
    ReferenceService service;
    REQUIRE_REFERENCE_SERVICE(service, true);
    QVERIFY(logIn(service));
    const QString path = TestPaths::fixture(kRecording);
    // Registering first yields the data identifier the upload and the report are filed under.
    UploadRegistration registration;
    registration.deviceNumber = service.demoDevice();
    registration.fileName = QStringLiteral("20240610140000_01.rcd");
    registration.size = QFileInfo(path).size();
    registration.startSeconds = 1718000000;
    registration.durationSeconds = 38;
    QString dataId;
    QString message;
    QCOMPARE(registration.Register(dataId, message), 1);
    // A data identifier that does not name a report has no strip file.
    QVERIFY(fetchStrips(service, dataId).isEmpty());

    LoopbackTransfer transfer;
    TransferJob upload = transfer.job(service.tcpPort(), ServiceToken::instance().value().toLatin1(), dataId.toLatin1(),
                                      path, static_cast<std::int32_t>(registration.size));
    // The upload sends the fixture's bytes over the transfer port under that identifier; 1 means
    // the conversation finished.
    QCOMPARE(runUploadConversation(upload), 1);

    ReportInformation report;
    report.dataId = dataId;
    // reportQuery reads the report the service made from the upload; its beat total must match the
    // independent peak count within one, and its strip file must hold the two pages of the 38.4 s
    // recording.
    QCOMPARE(report.reportQuery(message), 1);
    const int expected = countRPeaks(EcgReference::lead(QStringLiteral("I")));
    QVERIFY2(qAbs(report.totalBeats.toInt() - expected) <= 1, qPrintable(report.totalBeats));
    QCOMPARE(stripPages(fetchStrips(service, dataId)).size(), 2);
}

void TestServiceReports::seededReportHasStrips()
{
    ReferenceService service;
    REQUIRE_REFERENCE_SERVICE(service, true);
    QVERIFY(logIn(service));
    // The demo seed leaves five strip files named by data identifier plus an extension; the first
    // name's identifier is used.
    const QStringList files = QDir(service.dataDir() + QStringLiteral("/strips")).entryList(QDir::Files);
    QCOMPARE(files.size(), 5);
    const QString dataId = files.first().section(QLatin1Char('.'), 0, 0);
    const QList<QImage> pages = stripPages(fetchStrips(service, dataId));
    // A seeded report's strips fit on a single page of the usual size.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().size(), QSize(794, 1123));
    // A made-up identifier reads nothing.
    QVERIFY(fetchStrips(service, QStringLiteral("ffffffffffffffffffffffff")).isEmpty());
}

QTEST_MAIN(TestServiceReports)
#include "service_reports.moc"
