/*
 * Checks StripFetch, which reads a strip file through a Reader that returns the bytes at an offset
 * and length. The file is a little-endian 32-bit page count, then an offset and size pair for each
 * page, then the page bytes. read asks first for the count, then for the whole table, then for
 * each page. fetch makes the same reads as ReadData requests over the transfer connection.
 * FileReader and FakeTransferPeer serve files and record each request, so tests can check what a
 * hostile file caused to be asked for.
 */
#include "core/report/stripfetch.h"
#include "core/transfer/transferprotocol.h"
#include "support/faketransferpeer.h"

#include <QTest>

#include <limits>

using namespace TransferProtocol;

namespace {

QByteArray le32(std::int32_t value)
{
    QByteArray out(4, '\0');
    // The cast keeps the two's-complement bits, so negative counts, offsets and sizes reach the
    // file as a service could send them.
    writeLe32(out.data(), static_cast<std::uint32_t>(value));
    return out;
}

struct Entry
{
    // Signed, so that tests can write negative offsets and sizes.
    std::int32_t offset;
    std::int32_t size;
};

// A strip file with the given count and table, followed by body bytes.
QByteArray stripFile(std::int32_t count, const QList<Entry>& table, const QByteArray& body)
{
    QByteArray file = le32(count);
    for (const Entry& e : table) {
        file += le32(e.offset) + le32(e.size);
    }
    return file + body;
}

// A well-formed file of pages, each page the given bytes.
QByteArray packed(const QList<QByteArray>& pages)
{
    QList<Entry> table;
    QByteArray body;
    // The first page begins after the 4-byte count and 8 bytes per entry: for two pages that is 4
    // + 16 = 20, the offsets 20 and 24 used in 'second entry broken'.
    std::int32_t offset = 4 + 8 * static_cast<std::int32_t>(pages.size());
    for (const QByteArray& page : pages) {
        table.append({offset, static_cast<std::int32_t>(page.size())});
        offset += static_cast<std::int32_t>(page.size());
        body += page;
    }
    return stripFile(static_cast<std::int32_t>(pages.size()), table, body);
}

// Serves a file the way the service does: the bytes that exist in the asked range, fewer past its end.
struct FileReader
{
    QByteArray file;
    QList<std::pair<std::int32_t, std::int32_t>> asked;

    StripFetch::Reader reader()
    {
        // Captures this, so the Reader must not outlive its FileReader.
        return [this](std::int32_t offset, std::int32_t length) -> std::optional<QByteArray> {
            asked.append({offset, length});
            // Bad ranges get an empty reply, not a failed exchange, so it is StripFetch that has
            // to notice the short reply.
            if (offset < 0 || length < 0 || offset > file.size()) {
                return QByteArray();
            }
            // mid returns fewer bytes when the range runs past the end, as the service does.
            return file.mid(offset, length);
        };
    }
};

} // namespace

// Reading a report's strip file: every count, offset and size of a reply is checked before it sizes a
// buffer or a request, and any reply that is not exactly what was asked for fails the whole fetch.
class TestStripFetch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wellFormedFiles_data();
    void wellFormedFiles();
    void hostileFiles_data();
    void hostileFiles();
    void hugeCountAsksForNothingMore();
    void longerReplyThanAskedFails();
    void failedExchangeFails();
    void requestsOverTheTransferConnection();
    void unreachableServiceFails();
    void refusedFileIsABadReply();
};

void TestStripFetch::wellFormedFiles_data()
{
    QTest::addColumn<QList<QByteArray>>("pages");
    QTest::newRow("no strips") << QList<QByteArray>{};
    QTest::newRow("three strips") << QList<QByteArray>{"first", "second page", "3"};
    // Past what a one-byte page number could name: the document numbers its pages without a bound.
    QList<QByteArray> many;
    for (int i = 0; i < 300; ++i) {
        many.append(QByteArray::number(i));
    }
    QTest::newRow("300 strips") << many;
}

void TestStripFetch::wellFormedFiles()
{
    QFETCH(QList<QByteArray>, pages);
    FileReader service{packed(pages), {}};
    const std::optional<QList<QByteArray>> read = StripFetch::read(service.reader());
    QVERIFY(read.has_value());
    QCOMPARE(*read, pages);
    // The count, the table (when there are pages) and each page.
    QCOMPARE(service.asked.size(), pages.isEmpty() ? 1 : 2 + pages.size());
    QCOMPARE(service.asked.at(0), std::make_pair(std::int32_t{0}, std::int32_t{4}));
}

void TestStripFetch::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray page("page");
    QTest::newRow("no count at all") << QByteArray();
    // Two bytes, short of the four the count needs.
    QTest::newRow("count cut short") << QByteArray("\x01\x00", 2);
    QTest::newRow("negative count") << stripFile(-1, {}, {});
    // The count claims three entries but the table holds one, so the table read comes back short.
    QTest::newRow("count past the table") << stripFile(3, {{12, 4}}, page);
    QTest::newRow("negative offset") << stripFile(1, {{-4, 4}}, page);
    QTest::newRow("negative size") << stripFile(1, {{12, -4}}, page);
    // A page of zero bytes is refused like a negative one.
    QTest::newRow("zero size") << stripFile(1, {{12, 0}}, page);
    QTest::newRow("size past the end") << stripFile(1, {{12, 400}}, page);
    QTest::newRow("offset past the end") << stripFile(1, {{4000, 4}}, page);
    // A size no single reply can carry is refused before anything is asked for it.
    QTest::newRow("size past one reply") << stripFile(1, {{12, BodySizeLimit + 1}}, page);
    // The offset plus the 4-byte size passes the largest 32-bit value.
    QTest::newRow("offset and size overflow")
        << stripFile(1, {{std::numeric_limits<std::int32_t>::max() - 1, 4}}, page);
    // The first entry is sound and the second is not; the whole fetch fails and no partial list is
    // returned.
    QTest::newRow("second entry broken") << stripFile(2, {{20, 4}, {24, -1}}, page);
}

void TestStripFetch::hostileFiles()
{
    QFETCH(QByteArray, file);
    FileReader service{file, {}};
    QVERIFY(!StripFetch::read(service.reader()).has_value());
    // Whatever way a file fails, no request went out with a negative offset or with a length
    // outside 1 to BodySizeLimit.
    for (const auto& [offset, length] : service.asked) {
        QVERIFY(offset >= 0);
        QVERIFY(length > 0 && length <= BodySizeLimit);
    }
}

void TestStripFetch::hugeCountAsksForNothingMore()
{
    FileReader service{stripFile(std::numeric_limits<std::int32_t>::max(), {}, {}), {}};
    QVERIFY(!StripFetch::read(service.reader()).has_value());
    // Only the count was asked for, so a count this large is refused before any table request is
    // sized from it.
    QCOMPARE(service.asked.size(), 1);
}

void TestStripFetch::longerReplyThanAskedFails()
{
    const StripFetch::Reader generous = [](std::int32_t, std::int32_t length) -> std::optional<QByteArray> {
        // A reply one byte longer than asked fails too: extra bytes are not cut off and accepted.
        return QByteArray(length + 1, '\0');
    };
    QVERIFY(!StripFetch::read(generous).has_value());
}

void TestStripFetch::failedExchangeFails()
{
    const QByteArray file = packed({"one", "two"});
    int calls = 0;
    const StripFetch::Reader failsOnPage = [&](std::int32_t offset, std::int32_t length) -> std::optional<QByteArray> {
        // The fourth call is the second page, after the count, the table and the first page, so a
        // failure halfway leaves no result.
        if (++calls == 4) {
            return std::nullopt;
        }
        return file.mid(offset, length);
    };
    QVERIFY(!StripFetch::read(failsOnPage).has_value());
}

void TestStripFetch::requestsOverTheTransferConnection()
{
    const QByteArray file = packed({"strip image"});
    FakeTransferPeer peer([&](int, const FakeTransferPeer::Request& request) {
        // The fake peer takes the offset from byte 60 and the length from byte 64 of each
        // request's content.
        const std::int32_t offset = static_cast<std::int32_t>(readLe32(request.content.constData() + 60));
        const std::int32_t length = static_cast<std::int32_t>(readLe32(request.content.constData() + 64));
        return FakeTransferPeer::reply(file.mid(offset, length));
    });
    const std::optional<QList<QByteArray>> pages = StripFetch::fetch(
        QStringLiteral("127.0.0.1"), QString::number(peer.port()), QStringLiteral("tok"), QStringLiteral("86400001"));
    QVERIFY(pages.has_value());
    QCOMPARE(*pages, QList<QByteArray>{"strip image"});
    const QList<FakeTransferPeer::Request> requests = peer.requests();
    // Count, table and the one page, each as its own request.
    QCOMPARE(requests.size(), 3);
    for (const FakeTransferPeer::Request& request : requests) {
        QCOMPARE(request.content.size(), RequestHeadSize);
        QCOMPARE(static_cast<int>(request.header.at(CommandOffset)), static_cast<int>(Command::ReadData));
        // The data id starts the content as NUL-terminated text.
        QCOMPARE(request.content.left(9), QByteArray("86400001\0", 9));
        QCOMPARE(readLe32(request.content.constData() + 56), std::uint32_t{3});
    }
}

void TestStripFetch::unreachableServiceFails()
{
    int closedPort = 0;
    {
        // The peer is destroyed at the end of this block, so its port no longer accepts
        // connections.
        FakeTransferPeer peer([](int, const FakeTransferPeer::Request&) { return QByteArray(); }, 0);
        closedPort = peer.port();
    }
    // Starts as None, so the check below shows that fetch itself set the failure.
    TransportFailure failure = TransportFailure::None;
    QVERIFY(!StripFetch::fetch(QStringLiteral("127.0.0.1"), QString::number(closedPort), QStringLiteral("tok"),
                               QStringLiteral("1"), nullptr, &failure)
                 .has_value());
    QCOMPARE(failure, TransportFailure::Unreachable);
}

void TestStripFetch::refusedFileIsABadReply()
{
    // Every reply is well framed, but the table points past the file: the link worked, the reply did not.
    const QByteArray file = stripFile(1, {{4000, 4}}, "page");
    FakeTransferPeer peer([&](int, const FakeTransferPeer::Request& request) {
        const std::int32_t offset = static_cast<std::int32_t>(readLe32(request.content.constData() + 60));
        const std::int32_t length = static_cast<std::int32_t>(readLe32(request.content.constData() + 64));
        return FakeTransferPeer::reply(file.mid(offset, length));
    });
    TransportFailure failure = TransportFailure::None;
    QVERIFY(!StripFetch::fetch(QStringLiteral("127.0.0.1"), QString::number(peer.port()), QStringLiteral("tok"),
                               QStringLiteral("1"), nullptr, &failure)
                 .has_value());
    // The link worked, so the failure is BadReply and not Unreachable.
    QCOMPARE(failure, TransportFailure::BadReply);
}

QTEST_GUILESS_MAIN(TestStripFetch)
#include "test_stripfetch.moc"
