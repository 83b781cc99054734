#pragma once

#include "core/service/transportfailure.h"
#include "support/faketransferpeer.h"

#include <QByteArray>

// A download peer that lies, for the `_data()` tables of the download's tests at every level: each row
// is a peer for a recording that the service lists with ListedSize bytes, and one lie about its total,
// its offsets or its data, with the failure the download must end with.
namespace HostileTransfer {

// Two data requests: room for a lie in the second.
constexpr qint32 ListedSize = 720720 + 307700;

enum class Lie
{
    None,              // the requested bytes of the served data, as far as it has them
    ShiftedOffsets,    // the bytes 100 further on
    EmptyData,         // no bytes at all
    RepeatsFirstChunk, // the first chunk, whatever was asked for
    RawReply,          // the row's raw reply, header and body as given
};

// The recording of ListedSize bytes that the peers serve (or lie about).
QByteArray listedRecording();

// Columns "served" (QByteArray), "announced" (qint32), "lie" (Lie), "rawReply" (QByteArray), "failure"
// (TransportFailure) and "requests" (int: how many the download sends before it gives up; it asks for the
// next range as soon as a reply's bytes are in, before it inflates them), then the rows.
void addRows();

// The peer of a row.
FakeTransferPeer::Script script(const QByteArray& served, qint32 announced, Lie lie, const QByteArray& rawReply);

// An honest peer of `source`.
FakeTransferPeer::Script honest(const QByteArray& source);

} // namespace HostileTransfer
