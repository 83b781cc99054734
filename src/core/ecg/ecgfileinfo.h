#pragma once

#include "ecgsamples.h"

#include <QString>

#include <optional>

class QIODevice;

// The description of a recording file from its header and its size, shared by the whole-file load and
// the on-demand source.
namespace EcgFileInfo {

// Why a recording cannot be shown, for a message in the user's language (the error texts are the log's).
enum class Failure
{
    None,
    Unopenable,
    HeaderUnreadable,
    HeaderInvalid,
    NoLeads,
    TooLarge,
};

// Reads the 500-byte header from the start of the open device. Fails with a text for the log (naming
// path) and its kind when the header cannot be read or is not valid, when no lead is stored, or when a
// lead would hold more samples than a signed 32-bit count; headerFault receives the header's own
// complaint (HeaderInvalid). Only whole frames count: a trailing partial frame is not part of any lead.
std::optional<EcgRecordingInfo> read(QIODevice& file, const QString& path, QString* error, Failure* failure = nullptr,
                                     QString* headerFault = nullptr);

// Bytes of one frame: one 16-bit sample per stored lead.
inline qint64 frameBytes(const EcgRecordingInfo& info)
{
    return qint64{2} * info.header.storedLeadCount();
}

} // namespace EcgFileInfo
