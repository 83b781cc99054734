/*
 * Builds the download tests' lying peers. addRows lists one row per lie: the data served, the
 * total announced, the lie, an optional raw reply, the expected TransportFailure and the number of
 * requests. script turns a row into a FakeTransferPeer script. It answers a zero-length request
 * with the announced total and every other request with a slice of the served data, bent by the
 * row's lie.
 */
#include "support/hostiletransfer.h"

#include "core/transfer/transferprotocol.h"
#include "support/recordingfiles.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace TransferProtocol;

namespace HostileTransfer {

namespace {

QByteArray noise(qsizetype size)
{
    QByteArray data(size, '\0');
    // The fixed seed 7 gives the same noise on every run, so the row is reproducible.
    QRandomGenerator generator(7);
    for (char& c : data) {
        c = static_cast<char>(generator.bounded(256));
    }
    return data;
}

} // namespace

QByteArray listedRecording()
{
    return RecordingFiles::recording(ListedSize, 28);
}

void addRows()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<qint32>("announced");
    QTest::addColumn<Lie>("lie");
    QTest::addColumn<QByteArray>("rawReply");
    QTest::addColumn<TransportFailure>("failure");
    QTest::addColumn<int>("requests");
    const QByteArray recording = listedRecording();
    const auto sizeLie = TransportFailure::SizeDisagrees;
    const auto bad = TransportFailure::BadReply;
    const auto add = [&](const char* name, const QByteArray& served, qint32 announced, Lie lie,
                         TransportFailure failure, int requests, const QByteArray& rawReply = QByteArray()) {
        QTest::newRow(name) << served << announced << lie << rawReply << failure << requests;
    };
    // The first four rows announce a total other than ListedSize and expect SizeDisagrees after a
    // single request.
    add("announces 0", recording, 0, Lie::None, sizeLie, 1);
    add("announces 1000", recording, 1000, Lie::None, sizeLie, 1);
    add("announces 2^31-1", recording, std::numeric_limits<qint32>::max(), Lie::None, sizeLie, 1);
    add("announces more than listed", recording, ListedSize + 1, Lie::None, sizeLie, 1);
    // Serving 1000 bytes fewer than announced leaves the last requested range short.
    add("data ends before the total", recording.left(ListedSize - 1000), ListedSize, Lie::None, bad, 3);
    add("offsets shifted", recording, ListedSize, Lie::ShiftedOffsets, bad, 3);
    add("empty data replies", recording, ListedSize, Lie::EmptyData, bad, 3);
    add("repeats an earlier offset", recording, ListedSize, Lie::RepeatsFirstChunk, bad, 3);
    const QByteArray framed = FakeTransferPeer::reply(recording.left(1000));
    QByteArray overstated = framed;
    // Raising the framed length by 100 makes the header claim 100 bytes the body never carries.
    writeLe32(overstated.data() + LengthOffset, readLe32(framed.constData() + LengthOffset) + 100);
    add("announces more than it carries", recording, ListedSize, Lie::RawReply, bad, 2, overstated);
    add("data shifted against its header", recording, ListedSize, Lie::RawReply, bad, 2,
        framed.left(HeaderSize) + framed.mid(HeaderSize + 2));
    add("data that is not a recording", noise(ListedSize), ListedSize, Lie::None, TransportFailure::NotARecording, 3);
}

FakeTransferPeer::Script script(const QByteArray& served, qint32 announced, Lie lie, const QByteArray& rawReply)
{
    return [=](int, const FakeTransferPeer::Request& request) {
        // The requested offset and length are read as little-endian values at bytes 60 and 64 of
        // the inflated request content.
        const auto offset = static_cast<qint32>(readLe32(request.content.constData() + 60));
        const auto length = static_cast<qint32>(readLe32(request.content.constData() + 64));
        // A zero length is answered with the announced total as a 4-byte little-endian value,
        // compressed like any other reply.
        if (length == 0) {
            QByteArray total(4, '\0');
            writeLe32(total.data(), static_cast<quint32>(announced));
            return FakeTransferPeer::reply(total);
        }
        switch (lie) {
        case Lie::None:
            break;
        case Lie::ShiftedOffsets:
            // mid clamps at the end of the data, so a shifted range near the end yields a shorter
            // or empty slice.
            return FakeTransferPeer::reply(served.mid(offset + 100, length));
        case Lie::EmptyData:
            return FakeTransferPeer::reply(QByteArray());
        case Lie::RepeatsFirstChunk:
            return FakeTransferPeer::reply(served.left(ChunkSize));
        case Lie::RawReply:
            return rawReply;
        }
        // Lie::None falls through to here: the exact slice, cut short where the served data ends.
        return FakeTransferPeer::reply(served.mid(offset, length));
    };
}

FakeTransferPeer::Script honest(const QByteArray& source)
{
    // The source's real size is announced, so no lie is told.
    return script(source, qint32(source.size()), Lie::None, QByteArray());
}

} // namespace HostileTransfer
